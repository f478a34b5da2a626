#pragma once
// A private X server for one test: Xvfb on a display number it picks itself,
// stopped when the fixture goes away. Also runs outside X clients (xclip, xdotool).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/run_program.h"

extern char** environ;

namespace talvo::fixtures {

struct Run {
  int status = -1;  // exit code, or -1 when the program did not exit normally
  std::string out;
};

// Runs a program found on PATH with the current environment, feeding `input`
// on standard input, and collects its standard output. A client that never
// answers (xclip waiting on an owner that is stuck) is killed after two
// minutes, so a broken test fails instead of hanging.
inline Run run_program(const std::vector<std::string>& argv, const std::string& input = "") {
  const auto done = base::run_program({.argv = argv,
                                       .environment = std::nullopt,
                                       .input = input,
                                       .capture_output = true,
                                       .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2)});
  if (!done) return {};
  Run run{.out = done->out};
  if (done->status && done->status->exited) run.status = done->status->code;
  return run;
}

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { stop(); }

  // Starts the server and points DISPLAY at it (before the test starts threads).
  // Returns an empty text on success, otherwise why the server could not start.
  // `screen` is the screen's width x height x depth. A server that
  // `ends_with_its_clients` ends when its last client hangs up, for a process
  // that ends without stopping it (a death test's child).
  std::string start(std::string screen = "640x480x24", bool ends_with_its_clients = false) {
    // Close-on-exec: a program another thread starts meanwhile must not keep
    // the write end, or a server that fails would leave the read below
    // waiting for that program instead of seeing the pipe close. The server's
    // own copy (fd 3) is made by dup2, which clears the flag.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "could not create a pipe for Xvfb";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of the test's: a server holding a pipe's end (a death
    // test's report) would keep its reader waiting as long as the server runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                     ends_with_its_clients ? "-terminate" : "-noreset"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      pid_ = 0;
      return "could not start Xvfb (is the xvfb package installed?)";
    }
    // However long a loaded machine takes to start it: a server that fails
    // closes the pipe, and one that hangs is the test runner's to report.
    std::string number;
    while (number.find('\n') == std::string::npos) {
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      number.append(c, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return "Xvfb did not report its display number";
    number.resize(number.find('\n'));
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    return "";
  }

  const std::string& display() const { return display_; }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // The server's handler only sets a flag, which its loop looks at before
    // each sleep: a signal that lands between the look and the sleep is seen
    // when the sleep ends, up to ten minutes later on the screen saver's timer.
    // A connection made after the signal ends any such sleep. One connection
    // to the socket's path is not always enough: a server that was leaving the
    // same display number while this one took it unlinks the path this one
    // bound, leaving only the abstract socket. So both are knocked on until
    // the server has gone, and a server still there after ten seconds is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      wake_server();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = 0;
  }

 private:
  // Connects to the display's abstract socket and to its path, and hangs up.
  // Without blocking: a server that has stopped accepting leaves each knock
  // in its listening queue, and once that is full a blocking connect would
  // wait for the server, past the limit after which it is killed.
  void wake_server() const {
    const std::string path = "/tmp/.X11-unix/X" + display_.substr(1);
    for (const bool abstract : {true, false}) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::size_t offset = abstract ? 1 : 0;
      path.copy(address.sun_path + offset, sizeof address.sun_path - 1 - offset);
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
      (void)connect(fd, reinterpret_cast<const sockaddr*>(&address), abstract ? length : sizeof address);
      close(fd);
    }
  }

  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace talvo::fixtures
