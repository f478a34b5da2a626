#include "platform/linux_clipboard/clipboard_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace talvo::platform {
namespace {

constexpr auto kWlCopyWait = std::chrono::seconds(2);
constexpr auto kWlCopyStep = std::chrono::milliseconds(8);
const char* const kInstallCopy = ". Install wl-clipboard to enable copying on this Wayland desktop";
const char* const kCheckSession = ". Install wl-clipboard and check that the Wayland session allows clipboard access";

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    reset();
    fd = std::exchange(o.fd, -1);
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

struct Pipe {
  Fd read, write;
};

std::expected<Pipe, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// Starts `argv[0]` found on PATH with `env`; the child's descriptors 0-2 come from `stdio`.
std::expected<pid_t, int> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                const int stdio[3]) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i) posix_spawn_file_actions_adddup2(&actions, stdio[i], i);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(rc);
  return pid;
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Writes all of `data`, with SIGPIPE held back so a child that quit early gives an error.
std::expected<void, int> write_all(int fd, std::string_view data) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  std::expected<void, int> result;
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = std::unexpected(n < 0 ? errno : EIO);
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (!result && result.error() == EPIPE) {
    const timespec none{0, 0};
    sigtimedwait(&pipe_set, nullptr, &none);  // consume the pending SIGPIPE
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return result;
}

}  // namespace

std::vector<std::string> clipboard_program_environment(bool c_locale) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "OPENAI_API_KEY" || name == "TALVO_API_TOKEN") continue;
    if (c_locale && name == "LC_ALL") continue;
    env.emplace_back(entry);
  }
  if (c_locale) env.emplace_back("LC_ALL=C");
  return env;
}

std::string ExitStatus::text() const {
  return (exited ? "exit status: " : "signal: ") + std::to_string(code);
}

ExitStatus exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return ExitStatus{true, WEXITSTATUS(wait_status)};
  return ExitStatus{false, WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0};
}

std::expected<ProgramOutput, base::Error> list_clipboard_types(std::chrono::steady_clock::time_point deadline) {
  Fd null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  auto out = make_pipe();
  auto err = make_pipe();
  if (null.fd < 0 || !out || !err) return std::unexpected(base::Error(os_error(errno)));
  const int stdio[3] = {null.fd, out->write.fd, err->write.fd};
  auto pid = spawn({"wl-paste", "--list-types"}, clipboard_program_environment(true), stdio);
  if (!pid) return std::unexpected(base::Error(os_error(pid.error())));
  out->write.reset();
  err->write.reset();
  ProgramOutput result;
  pollfd fds[2] = {{out->read.fd, POLLIN, 0}, {err->read.fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill_and_reap(*pid);
      return std::unexpected(base::Error("wl-paste did not answer in time"));
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      const int code = errno;
      kill_and_reap(*pid);
      return std::unexpected(base::Error(os_error(code)));
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open_pipes;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(base::Error(os_error(errno)));
  }
  result.status = exit_status_of(status);
  return result;
}

std::expected<std::vector<std::string>, base::Error> clipboard_types_from(
    const std::expected<ProgramOutput, base::Error>& listing) {
  if (!listing) {
    return std::unexpected(
        listing.error().context("install wl-clipboard so the desktop's initial clipboard can be inspected"));
  }
  if (!listing->status.success()) {
    std::string_view err = listing->err;
    const auto space = " \t\n\r\f\v";
    const auto first = err.find_first_not_of(space);
    err = first == std::string_view::npos ? std::string_view() : err.substr(first, err.find_last_not_of(space) - first + 1);
    // Older wl-paste says "Nothing is copied" of an empty clipboard; the one
    // Debian ships (2.1) says "No selection". Either is an empty clipboard,
    // not a desktop that failed to answer.
    if (err == "Nothing is copied" || err == "No selection") return std::vector<std::string>{};
    return std::unexpected(
        base::Error("the desktop did not identify the existing clipboard; install wl-clipboard and restart Talvo"));
  }
  const std::string& out = listing->out;
  // Validity of UTF-8, checked byte by byte.
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len != 0 && i + len <= out.size();
    for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(out[i + k]) & 0xC0) == 0x80;
    if (!ok) return std::unexpected(base::Error("invalid utf-8 sequence at byte " + std::to_string(i)));
    i += len;
  }
  std::vector<std::string> types;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    const bool terminated = end != std::string::npos;
    if (!terminated) end = out.size();
    std::string line = out.substr(start, end - start);
    if (terminated && !line.empty() && line.back() == '\r') line.pop_back();
    types.push_back(std::move(line));
    start = end + 1;
  }
  return types;
}

std::expected<void, base::Error> run_wl_copy(std::string_view text) {
  Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto in = make_pipe();
  if (null.fd < 0 || !in) {
    return std::unexpected(base::Error("could not start wl-copy: " + os_error(errno) + kInstallCopy));
  }
  const int stdio[3] = {in->read.fd, null.fd, null.fd};
  auto pid = spawn({"wl-copy", "--type", "text/plain;charset=utf-8"}, clipboard_program_environment(false), stdio);
  if (!pid) return std::unexpected(base::Error("could not start wl-copy: " + os_error(pid.error()) + kInstallCopy));
  in->read.reset();
  if (auto written = write_all(in->write.fd, text); !written) {
    in->write.reset();
    kill_and_reap(*pid);
    return std::unexpected(base::Error(os_error(written.error())).context("could not send the transcript to wl-copy"));
  }
  in->write.reset();
  const auto deadline = std::chrono::steady_clock::now() + kWlCopyWait;
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(*pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      const int code = errno;
      kill_and_reap(*pid);
      return std::unexpected(base::Error("could not monitor wl-copy: " + os_error(code) + kInstallCopy));
    }
    if (done == *pid) {
      const ExitStatus exit = exit_status_of(status);
      if (exit.success()) return {};
      return std::unexpected(
          base::Error("wl-copy could not take ownership of the clipboard (" + exit.text() + ")" + kCheckSession));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill_and_reap(*pid);
      return std::unexpected(base::Error(
          "wl-copy did not finish taking ownership of the clipboard within two seconds" + std::string(kCheckSession)));
    }
    std::this_thread::sleep_for(kWlCopyStep);
  }
}

}  // namespace talvo::platform
