// Linked into every test program: a test still running after four minutes
// prints the stacks of all the program's threads (through gdb) before CTest
// ends it at its five-minute limit, so a run that hangs on a loaded machine
// says where it was stuck instead of only that it timed out.
// TALVO_HANG_REPORT_AFTER=<seconds> sets another limit (the reporter's own test).
//
// A timer signal rather than a watching thread: a thread of its own would be
// in every child that a death test forks, where the leak checker then warns
// that it could not stop it, and the tests that read a child's last words
// would read that warning. Timers are not inherited across a fork.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int hang_limit_seconds() {
  const char* set = std::getenv("TALVO_HANG_REPORT_AFTER");
  if (set != nullptr && std::atoi(set) > 0) return std::atoi(set);
  return 240;
}

// Everything the signal handler reads is made before the timer is armed.
struct Report {
  int limit = 240;
  timer_t timer{};
  std::array<char, 512> message{};
  std::size_t message_length = 0;
  std::array<char, 24> pid{};
  std::array<char*, 9> argv{};
};
Report report;

constexpr std::array<const char*, 8> kGdb = {"gdb",  "-p", nullptr, "-batch", "-nx", "-ex", "thread apply all bt",
                                             nullptr};

// Only async-signal-safe steps: the message, then gdb started by a raw fork
// (the sanitizers' fork takes locks the stuck thread may hold) and awaited.
void on_hang(int) {
  const int saved = errno;
  if (::write(STDERR_FILENO, report.message.data(), report.message_length) < 0) {
  }
  const long child = ::syscall(SYS_fork);
  if (child == 0) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execvp(report.argv[0], report.argv.data());
    ::_exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

void arm(int seconds) {
  itimerspec when{};
  when.it_value.tv_sec = seconds;
  ::timer_settime(report.timer, 0, &when, nullptr);
}

class HangReport : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& info) override {
    const int n = std::snprintf(report.message.data(), report.message.size(),
                                "\n%s.%s is still running after %d s; the stacks of the program's threads:\n",
                                info.test_suite_name(), info.name(), report.limit);
    report.message_length = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), report.message.size() - 1);
    arm(report.limit);
  }
  void OnTestEnd(const testing::TestInfo&) override { arm(0); }
};

// False when the timer cannot be made: the tests then run without the report.
bool set_up() {
  report.limit = hang_limit_seconds();
  std::snprintf(report.pid.data(), report.pid.size(), "%d", static_cast<int>(::getpid()));
  for (std::size_t i = 0; i < kGdb.size(); ++i) report.argv[i] = const_cast<char*>(kGdb[i]);
  report.argv[2] = report.pid.data();
  // Where ptrace is limited to a process's descendants, this program lets its own child read it.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const int signal_number = SIGRTMAX - 1;
  struct sigaction action {};
  action.sa_handler = on_hang;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal_number, &action, nullptr) != 0) return false;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = signal_number;
  return ::timer_create(CLOCK_MONOTONIC, &event, &report.timer) == 0;
}

// GoogleTest owns its listeners and deletes them when the program ends.
const bool registered = [] {
  if (!set_up()) return false;
  testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<HangReport>().release());
  return true;
}();

}  // namespace
