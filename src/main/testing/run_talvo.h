#pragma once
// Runs the talvo program as a real process for the tests of its command line:
// given arguments, environment changes and working folder; standard output,
// standard error and the exit status come back.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include "talvo_build_paths.h"

extern char** environ;

namespace talvo::main::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when killed, 127 when it could not start (standard error says why)
  std::string out;
  std::string err;
};

inline std::filesystem::path talvo_binary() { return std::filesystem::path(TALVO_BINARY_DIR) / "src" / "talvo"; }
// The same program, also trusting the stand-in peers' authority (see trusted_test_roots.cpp).
inline std::filesystem::path talvo_test_program() {
  return std::filesystem::path(TALVO_BINARY_DIR) / "src" / "talvo_test_program";
}

// How long a run of the program may take before the test gives up on it: a
// headless run under the sanitizers on the software GPU takes close to a
// minute on a loaded machine, and the test runner's own limit still ends a hang.
inline constexpr std::chrono::seconds kRunLimit{150};

// A running talvo program. `env`: a value sets the variable, none removes it.
class TalvoProcess {
 public:
  TalvoProcess(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env = {},
               const std::optional<std::filesystem::path>& cwd = std::nullopt,
               const std::filesystem::path& binary = talvo_binary()) {
    const std::string program = binary.string();
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
      not_started(program, errno);
      return;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
      const int code = errno;
      ::close(out_pipe[0]);
      ::close(out_pipe[1]);
      not_started(program, code);
      return;
    }
    // The tests that start the program have threads of their own. A child of
    // fork() that set its environment or allocated before its exec could wait
    // forever on a lock another thread held at the fork, and the program would
    // never start; posix_spawn runs nothing of this process in the child, so
    // the environment and the arguments are made here.
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    const std::vector<std::string> environment = environment_with(env);
    const std::vector<char*> argv = pointers(arguments);
    const std::vector<char*> envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());
    const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (rc != 0) {
      ::close(out_pipe[0]);
      ::close(err_pipe[0]);
      not_started(program, rc);
      return;
    }
    fds_[0].fd = out_pipe[0];
    fds_[1].fd = err_pipe[0];
    open_fds_ = 2;
  }
  TalvoProcess(const TalvoProcess&) = delete;
  TalvoProcess& operator=(const TalvoProcess&) = delete;
  ~TalvoProcess() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      finish(std::chrono::seconds(5));
    }
  }

  // The running program's process id.
  pid_t pid() const { return pid_; }
  void signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // Reads the output as it comes until standard error holds `text`; false
  // when the program ended (or `limit` passed) first. finish() keeps what was read.
  bool wait_for_err(const std::string& text, std::chrono::seconds limit = kRunLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (result_.err.find(text) == std::string::npos) {
      if (open_fds_ == 0 || !read_some(deadline)) return false;
    }
    return true;
  }

  // Whether the program still runs, reading what it wrote meanwhile without
  // waiting: false once it has closed its output (it ended) or never started.
  bool running() {
    if (pid_ <= 0) return false;
    while (open_fds_ > 0 && ::poll(fds_, 2, 0) > 0) read_ready();
    return open_fds_ > 0;
  }

  // Waits until `done` holds, however long a loaded machine takes; false when
  // the program ended first (finish() then says what it wrote).
  bool until(const std::function<bool()>& done) {
    while (!done()) {
      if (!running()) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Collects the output until the program exits; kills it after `limit`.
  ProcessResult finish(std::chrono::seconds limit = kRunLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    while (open_fds_ > 0) {
      if (!read_some(deadline)) {
        ::kill(pid_, SIGKILL);
        killed = true;
        break;
      }
    }
    for (pollfd& f : fds_) {
      if (f.fd >= 0) ::close(f.fd);
      f.fd = -1;
    }
    if (pid_ <= 0) return result_;
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    done_ = true;
    result_.status = (!killed && WIFEXITED(wstatus)) ? WEXITSTATUS(wstatus) : -1;
    return result_;
  }

 private:
  // This process's environment with `changes` made to it.
  static std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      if (!changes.contains(entry.substr(0, entry.find('=')))) out.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
      if (value) out.push_back(name + "=" + *value);
    }
    return out;
  }

  static std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
  }

  void not_started(const std::string& program, int code) {
    pid_ = -1;
    result_.status = 127;
    result_.err = "could not start " + program + ": " + std::strerror(code);
  }

  // One read from whichever pipe is ready; false once `deadline` passed.
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds_, 2, static_cast<int>(left.count())) <= 0) return true;
    read_ready();
    return true;
  }

  // One read from each pipe that the last poll found ready; a closed pipe is let go.
  void read_ready() {
    for (int i = 0; i < 2; ++i) {
      if (fds_[i].fd < 0 || !(fds_[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds_[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds_[i].fd);
        fds_[i].fd = -1;
        --open_fds_;
      } else {
        (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  pid_t pid_ = -1;
  pollfd fds_[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
  int open_fds_ = 0;
  bool done_ = false;
  ProcessResult result_;
};

// What a tooling run writes to standard error of its own: a tooling run
// starts the application's workers as the windowed start does, and the lines
// of the speech detector, which finds no model to load in a test's home, are
// left out.
inline std::string tooling_err(const std::string& err) {
  std::string out;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    const std::string_view line(err.data() + at, end - at);
    if (!line.starts_with("could not download the speech detector: ")) out.append(line).append("\n");
    at = end + 1;
  }
  return out;
}

inline ProcessResult run_talvo(const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& env = {},
                               const std::optional<std::filesystem::path>& cwd = std::nullopt,
                               std::chrono::seconds limit = kRunLimit) {
  TalvoProcess process(args, env, cwd);
  return process.finish(limit);
}

inline ProcessResult run_talvo_program(const std::filesystem::path& binary, const std::vector<std::string>& args,
                                       const std::map<std::string, std::optional<std::string>>& env = {},
                                       const std::optional<std::filesystem::path>& cwd = std::nullopt,
                                       std::chrono::seconds limit = kRunLimit) {
  TalvoProcess process(args, env, cwd, binary);
  return process.finish(limit);
}

}  // namespace talvo::main::testing
