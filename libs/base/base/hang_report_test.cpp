// The hang reporter linked into every test program
// (base/testing/hang_report.cpp).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/run_program.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Run only by the test below, in a program of its own with a one-second limit.
TEST(HangReportSubject, DISABLED_SleepsPastItsLimit) { std::this_thread::sleep_for(10s); }

TEST(HangReport, ATestPastItsLimitPrintsTheStacksOfTheProgramsThreads) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.emplace_back("TALVO_HANG_REPORT_AFTER=1");
  const auto run = base::run_program(
      {.argv = {"/proc/self/exe", "--gtest_filter=HangReportSubject.*", "--gtest_also_run_disabled_tests"},
       .environment = environment,
       .input = std::nullopt,
       .capture_output = true,
       .deadline = std::chrono::steady_clock::now() + 2min});
  ASSERT_TRUE(run);
  ASSERT_TRUE(run->status && run->status->success()) << run->err;
  EXPECT_NE(run->err.find("HangReportSubject.DISABLED_SleepsPastItsLimit is "
                          "still running after 1 s"),
            std::string::npos)
      << run->err;
  // gdb lists the program's threads with the frames each is in: the test's body, asleep.
  EXPECT_NE(run->err.find("Thread 1 ("), std::string::npos) << run->err;
  EXPECT_NE(run->err.find("in TestBody () at " __FILE__), std::string::npos) << run->err;
}

}  // namespace
