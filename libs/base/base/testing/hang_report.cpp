// Linked into every test program: a test still running after four minutes
// prints the stacks of all the program's threads (through gdb) before CTest
// ends it at its five-minute limit, so a run that hangs on a loaded machine
// says where it was stuck instead of only that it timed out.
// TALVO_HANG_REPORT_AFTER=<seconds> sets another limit (the reporter's own
// test).

#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::seconds hang_limit() {
  const char* set = std::getenv("TALVO_HANG_REPORT_AFTER");
  if (set != nullptr && std::atoi(set) > 0) return std::chrono::seconds(std::atoi(set));
  return std::chrono::seconds(240);
}

// gdb's report goes to standard error, beside the test's own output.
void print_thread_stacks() {
  std::vector<std::string> argv = {"gdb", "-p",  std::to_string(::getpid()), "-batch",
                                   "-nx", "-ex", "thread apply all bt"};
  // Where ptrace is limited to a process's descendants, this program lets its
  // own child read it.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", 0, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, "gdb", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "(gdb could not be started to print them)\n");
    return;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
}

class HangReport : public testing::EmptyTestEventListener {
 public:
  HangReport() : limit_(hang_limit()), watcher_([this] { watch(); }) {
    pthread_setname_np(watcher_.native_handle(), "hang-report");
  }
  ~HangReport() override {
    {
      std::lock_guard guard(lock_);
      done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }
  HangReport(const HangReport&) = delete;
  HangReport& operator=(const HangReport&) = delete;

  void OnTestStart(const testing::TestInfo& info) override {
    {
      std::lock_guard guard(lock_);
      name_ = std::string(info.test_suite_name()) + "." + info.name();
      started_ = Clock::now();
      ++test_;
    }
    changed_.notify_all();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    {
      std::lock_guard guard(lock_);
      ++test_;
    }
    changed_.notify_all();
  }

 private:
  // Each test start or end counts once, so an odd count is a test running.
  void watch() {
    std::unique_lock guard(lock_);
    while (!done_) {
      const std::uint64_t seen = test_;
      if (seen % 2 == 0) {
        changed_.wait(guard, [&] { return done_ || test_ != seen; });
        continue;
      }
      if (changed_.wait_until(guard, started_ + limit_, [&] { return done_ || test_ != seen; })) continue;
      std::fprintf(stderr,
                   "\n%s is still running after %lld s; the stacks of the "
                   "program's threads:\n",
                   name_.c_str(), static_cast<long long>(limit_.count()));
      std::fflush(stderr);
      print_thread_stacks();
      changed_.wait(guard, [&] { return done_ || test_ != seen; });
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  std::uint64_t test_ = 0;
  std::string name_;
  Clock::time_point started_;
  const std::chrono::seconds limit_;
  std::thread watcher_;  // last: it reads the fields above from its first step
};

// GoogleTest owns its listeners and deletes them when the program ends.
const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<HangReport>().release());
  return true;
}();

}  // namespace
