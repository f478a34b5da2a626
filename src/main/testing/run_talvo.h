#pragma once
// Runs the talvo program as a real process for the tests of its command line:
// given arguments, environment changes and working folder; standard output,
// standard error and the exit status come back.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "talvo_build_paths.h"

namespace talvo::main::testing {

struct ProcessResult {
  int status = -1;  // exit status; -1 when killed
  std::string out;
  std::string err;
};

inline std::filesystem::path talvo_binary() { return std::filesystem::path(TALVO_BINARY_DIR) / "src" / "talvo"; }
// The same program, also trusting the stand-in peers' authority (see trusted_test_roots.cpp).
inline std::filesystem::path talvo_test_program() {
  return std::filesystem::path(TALVO_BINARY_DIR) / "src" / "talvo_test_program";
}

// A running talvo program. `env`: a value sets the variable, none removes it.
class TalvoProcess {
 public:
  TalvoProcess(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env = {},
               const std::optional<std::filesystem::path>& cwd = std::nullopt,
               const std::filesystem::path& binary = talvo_binary()) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return;
    const std::string program = binary.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out_pipe[1], 1);
      ::dup2(err_pipe[1], 2);
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
      for (const auto& [name, value] : env) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
      }
      if (cwd && ::chdir(cwd->c_str()) != 0) ::_exit(127);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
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

  void signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // Reads the output as it comes until standard error holds `text`; false
  // when the program ended (or `limit` passed) first. finish() keeps what was read.
  bool wait_for_err(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (result_.err.find(text) == std::string::npos) {
      if (open_fds_ == 0 || !read_some(deadline)) return false;
    }
    return true;
  }

  // Collects the output until the program exits; kills it after `limit`.
  ProcessResult finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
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
    int wstatus = 0;
    ::waitpid(pid_, &wstatus, 0);
    done_ = true;
    result_.status = (!killed && WIFEXITED(wstatus)) ? WEXITSTATUS(wstatus) : -1;
    return result_;
  }

 private:
  // One read from whichever pipe is ready; false once `deadline` passed.
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds_, 2, static_cast<int>(left.count())) <= 0) return true;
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
    return true;
  }

  pid_t pid_ = -1;
  pollfd fds_[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
  int open_fds_ = 0;
  bool done_ = false;
  ProcessResult result_;
};

inline ProcessResult run_talvo(const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& env = {},
                               const std::optional<std::filesystem::path>& cwd = std::nullopt,
                               std::chrono::seconds limit = std::chrono::seconds(60)) {
  TalvoProcess process(args, env, cwd);
  return process.finish(limit);
}

inline ProcessResult run_talvo_program(const std::filesystem::path& binary, const std::vector<std::string>& args,
                                       const std::map<std::string, std::optional<std::string>>& env = {},
                                       const std::optional<std::filesystem::path>& cwd = std::nullopt,
                                       std::chrono::seconds limit = std::chrono::seconds(60)) {
  TalvoProcess process(args, env, cwd, binary);
  return process.finish(limit);
}

}  // namespace talvo::main::testing
