/*
 * Applies a waiting package from a separate process, and handles both special ways the program can
 * be started. updater_arguments builds the command line that handle_startup recognises and passes
 * to run_updater. That function waits for the application, verifies the package, copies it into
 * sealed memory, runs it and finally clears the store. The restarted program learns the new
 * version from an environment variable, which handle_startup reads and removes.
 */
#include "talvo_update/updater.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "talvo_update/installation.h"
#include "talvo_update/package_store.h"

extern char** environ;

namespace talvo_update {
namespace {

// How long the updater waits for the application to end before it gives up.
constexpr int kExitWaitMs = 120'000;

void line(const std::string& text) {
  std::string out = text + "\n";
  (void)!::write(2, out.data(), out.size());
}

// A pidfd becomes readable when its process ends, and unlike waitpid it works for a process that
// is not a child. True means the process is gone; a timeout makes poll return 0 and so gives
// false.
bool wait_for_exit(pid_t pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;  // already gone
  pollfd p{fd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, kExitWaitMs);
  } while (rc < 0 && errno == EINTR);
  ::close(fd);
  return rc == 1;
}

// A sealed, executable in-memory copy of the checked bytes.
int sealed_copy(const std::string& bytes) {
  // Sealing has to be allowed at creation, or F_ADD_SEALS below would fail.
  const int fd = static_cast<int>(::syscall(SYS_memfd_create, "talvo-update", MFD_ALLOW_SEALING));
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write() may take fewer bytes than asked, so each round continues from `done`.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // The seals come after the last write because they forbid further ones. F_SEAL_SEAL fixes the
  // set itself, so no seal can be added afterwards.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs the package and returns its exit status, or -1 when it could not run.
int run_package(int fd, const Installation& installation, const std::string& version, bool silent) {
  std::vector<std::string> args{"talvo-update-package", "--install-dir", installation.dir.string(), "--version",
                                version};
  if (silent) args.emplace_back("--silent");
  std::vector<char*> argv;
  // Pointers are taken only once `args` is complete; a later emplace_back could move the strings
  // and leave them dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The updater runs alone (no other threads), so a plain fork is safe here.
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The descriptor stays open across exec so that an interpreter can read a script package.
    ::fexecve(fd, argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // An exit status is passed on as it is, and a signal becomes 128 plus its number, as in a shell:
  // exit 3 gives 3, SIGKILL (9) gives 137. A failed exec shows up as 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void start_again(const Installation& installation, const std::string& version) {
  std::vector<std::string> env_text;
  const std::string prefix = std::string(kRestartedVariable) + "=";
  for (char** e = environ; *e != nullptr; ++e) {
    // The prefix includes "=", so a variable whose name merely begins the same way is kept. An
    // inherited mark is dropped, leaving exactly one in the new environment.
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env_text.emplace_back(*e);
  }
  env_text.push_back(prefix + version);
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = installation.program().string();
  char* argv[] = {program.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own detaches the program from the updater's session and terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number instead of setting errno. A failed restart is only
  // reported, since the update itself is already installed.
  if (rc != 0) line("Could not start Talvo again after the update: " + std::string(std::strerror(rc)));
}

}  // namespace

// The order is a contract with handle_startup and run_updater: after the program and the event
// come folder, process id, "silent" or "progress", and "restart" or "no-restart", which
// run_updater sees as args[0] to args[3].
std::vector<std::string> updater_arguments(const std::filesystem::path& updater, const std::filesystem::path& install_dir,
                                           pid_t wait_for, bool silent, bool restart) {
  return {updater.string(), kApplyEvent,  install_dir.string(), std::to_string(wait_for),
          silent ? "silent" : "progress", restart ? "restart" : "no-restart"};
}

// Returns 0 when the package was installed, 1 when the update could not be applied and 2 for
// malformed arguments. `silent` suppresses the progress lines, while failures are still printed.
int run_updater(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    line("Update not applied: the updater was started with unexpected arguments");
    return 2;
  }
  const bool silent = args[2] == "silent";
  const bool restart = args[3] == "restart";
  char* end = nullptr;
  const long pid = std::strtol(args[1].c_str(), &end, 10);
  // The whole text must be a positive number: "12x" stops at 'x' and is refused, as are "" and
  // "0".
  if (end == args[1].c_str() || *end != '\0' || pid <= 0) {
    line("Update not applied: the updater was started with unexpected arguments");
    return 2;
  }
  auto installation = Installation::read(args[0]);
  if (!installation) {
    line("Update not applied: " + installation.error().full());
    return 1;
  }
  if (!wait_for_exit(static_cast<pid_t>(pid))) {
    line("Update not applied: the application did not exit");
    return 1;
  }
  // Looked up only after the application has ended, so a package it stored shortly before exiting
  // is the one found.
  auto package = find_downloaded(*installation);
  if (!package) {
    line("Update not applied: no downloaded package is waiting");
    return 1;
  }
  auto bytes = read_verified(*package);
  if (!bytes) {
    // A package that fails its digest is never run, and not tried again.
    if (bytes.error().is<DigestMismatch>()) remove_downloaded(*installation);
    line("Update not applied: " + bytes.error().full());
    return 1;
  }
  const int fd = sealed_copy(*bytes);
  if (fd < 0) {
    line("Update not applied: could not prepare the package: " + std::string(std::strerror(errno)));
    return 1;
  }
  if (!silent) line("Installing Talvo " + package->version + "...");
  const int status = run_package(fd, *installation, package->version, silent);
  ::close(fd);
  // The package stays in the store after a failed installer, so a later run can find it again.
  if (status != 0) {
    line("Update not applied: the package's installer failed with status " + std::to_string(status));
    return 1;
  }
  remove_downloaded(*installation);
  if (!silent) line("Talvo " + package->version + " is installed.");
  if (restart) {
    // The installer may have renamed the program; the marker says where it is now.
    auto updated = Installation::read(installation->dir);
    start_again(updated ? *updated : *installation, package->version);
  }
  return 0;
}

void handle_startup(int argc, char** argv, const StartupHooks& hooks) {
  if (argc >= 2 && std::strcmp(argv[1], kApplyEvent) == 0) {
    // With the event as the only argument this range is empty, and run_updater refuses it with
    // status 2.
    std::vector<std::string> args(argv + 2, argv + argc);
    std::exit(run_updater(args));
  }
  if (const char* version = std::getenv(kRestartedVariable)) {
    // Copied before unsetenv, which may invalidate the pointer from getenv. The variable is
    // removed before the hook runs, so processes the hook starts do not inherit it.
    const std::string text = version;
    ::unsetenv(kRestartedVariable);
    if (hooks.on_restarted) hooks.on_restarted(text);
  }
}

}  // namespace talvo_update
