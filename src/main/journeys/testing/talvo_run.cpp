/*
 * Runs the program as a child process, with its output going to files in the given folder, and
 * keeps track of how it ended. running() polls the child and stores its status once; end() sends a
 * signal and polls through running() until the limit, then has stacks() record where the threads
 * stand before it kills the child. The destructor takes the same path with SIGKILL.
 */
#include "main/journeys/testing/talvo_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace talvo::journeys::testing {

TalvoRun::TalvoRun(const std::filesystem::path& binary, const std::map<std::string, std::optional<std::string>>& env,
                   const std::filesystem::path& folder)
    : out_(folder / "talvo.out"), err_(folder / "talvo.err") {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // Every name in `env` is dropped from the inherited environment, and the loop below adds back
    // those with a value. So {"DISPLAY", nullopt} removes DISPLAY, while a name with a value is
    // replaced and not doubled.
    if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
  }
  for (const auto& [name, value] : env) {
    if (value) environment.push_back(name + "=" + *value);
  }
  const std::string program = binary.string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in order: the output files are opened before the change of directory, so their
  // relative paths start from the caller's directory, whereas a relative `binary` would be looked
  // up from `folder`.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TalvoRun::~TalvoRun() {
  if (running()) end(SIGKILL, std::chrono::seconds(10));
}

bool TalvoRun::running() {
  // Once the status is stored the child has been reaped and its pid may belong to another process,
  // so neither waitpid nor a signal from end() may use it again.
  if (pid_ <= 0 || status_) return false;
  int wstatus = 0;
  if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return true;
  // An end by signal has no exit status and is stored as -1, with the signal's number in how_.
  status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (WIFSIGNALED(wstatus)) how_ = "it was ended by signal " + std::to_string(WTERMSIG(wstatus));
  return false;
}

void TalvoRun::end(int sig, std::chrono::seconds limit) {
  if (!running()) return;
  ::kill(pid_, sig);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The stacks must be read before the kill, while the process still has threads to look at.
      how_ = "it did not end within " + std::to_string(limit.count()) + " s; its threads stood at:\n" + stacks();
      ::kill(pid_, SIGKILL);
      int wstatus = 0;
      ::waitpid(pid_, &wstatus, 0);
      status_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Where every thread of a program that no longer answers stands, read by the
// debugger: what a hang waits on.
std::string TalvoRun::stacks() const {
  const std::filesystem::path out = std::filesystem::path(err_).replace_filename("talvo.stacks");
  const std::string pid = std::to_string(pid_);
  // -batch makes gdb leave after its command, which also detaches it from the program, and -nx
  // keeps a user's gdb settings out of the output.
  std::vector<std::string> words{"/usr/bin/gdb", "-batch", "-nx", "-p", pid, "-ex", "thread apply all bt"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t debugger = -1;
  const bool spawned = ::posix_spawn(&debugger, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return "(the debugger did not start)";
  int wstatus = 0;
  ::waitpid(debugger, &wstatus, 0);
  std::ifstream in(out);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string TalvoRun::err() const {
  std::ifstream in(err_);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace talvo::journeys::testing
