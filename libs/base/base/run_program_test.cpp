/*
 * Runs real commands through run_program and checks their output, status and error kinds. The
 * deadline tests give a child that sleeps 30 s a limit of 300 ms and also bound the time taken, so
 * a wait that ignored the limit would show. Several tests end by checking for remaining children,
 * which covers the whole test process and not just the latest run.
 */
#include "base/run_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>

#include "base/testing/scoped_env.h"

namespace base {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The limit counts from this call, not from the start of the child.
ProgramRun command(std::vector<std::string> argv, std::chrono::milliseconds limit = 10s) {
  return ProgramRun{.argv = std::move(argv), .deadline = Clock::now() + limit};
}

// Every child this process started has been reaped.
bool no_child_left() {
  int status = 0;
  // A running child would give 0 and an ended but unreaped one its pid; ECHILD means that there is
  // none of either kind.
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(RunProgram, CapturesOutputAndHowTheChildEnded) {
  // In the last case the shell sends SIGTERM to its own pid, `$$`, to end by a signal instead of
  // an exit code.
  const struct {
    std::vector<std::string> argv;
    std::string out, err;
    ExitStatus status;
    const char* text;
  } cases[] = {
      {{"printf", "a\\nb"}, "a\nb", "", {.exited = true, .code = 0}, "exit status: 0"},
      {{"sh", "-c", "echo oops >&2; exit 3"}, "", "oops\n", {.exited = true, .code = 3}, "exit status: 3"},
      {{"sh", "-c", "kill -TERM $$"}, "", "", {.exited = false, .code = 15}, "signal: 15"},
  };
  for (const auto& c : cases) {
    const auto ran = run_program(command(c.argv));
    ASSERT_TRUE(ran) << c.argv.back() << ": " << ran.error().full();
    EXPECT_EQ(ran->out, c.out);
    EXPECT_EQ(ran->err, c.err);
    ASSERT_TRUE(ran->status) << c.argv.back();
    EXPECT_EQ(*ran->status, c.status);
    EXPECT_EQ(ran->status->success(), c.status.code == 0 && c.status.exited);
    EXPECT_EQ(ran->status->text(), c.text);
  }
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, AMissingProgramIsNotStarted) {
  const auto ran = run_program(command({"talvo-no-such-program-here"}));
  ASSERT_FALSE(ran);
  ASSERT_TRUE(ran.error().is<ProgramNotStarted>());
  EXPECT_EQ(ran.error().find<ProgramNotStarted>()->code, ENOENT);
  EXPECT_EQ(ran.error().message(), "No such file or directory (os error 2)");
}

TEST(RunProgram, AChildPastTheDeadlineIsKilledAndReapedKeepingItsOutput) {
  const auto start = Clock::now();
  // exec puts sleep in the shell's own process, so the kill at the deadline ends the sleep as
  // well.
  const auto ran = run_program(command({"sh", "-c", "echo started; exec sleep 30"}, 300ms));
  ASSERT_TRUE(ran) << ran.error().full();
  EXPECT_FALSE(ran->status);
  EXPECT_EQ(ran->out, "started\n");
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, AChildThatClosesItsOutputButKeepsRunningIsHeldToTheDeadline) {
  const auto start = Clock::now();
  // Both output pipes reach their end early, so pump finishes and it is await_exit that has to
  // keep the deadline.
  const auto ran = run_program(command({"sh", "-c", "exec >&- 2>&-; sleep 30"}, 300ms));
  ASSERT_TRUE(ran) << ran.error().full();
  EXPECT_FALSE(ran->status);
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, FeedsInputWhileReadingOutput) {
  // More than a pipe holds in both directions: writing all of it before reading would never end.
  std::string big(1 << 20, 'x');
  // Varying letters at every 97th byte make lost or reordered chunks show in the comparison, which
  // a run of equal bytes would hide.
  for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  auto run = command({"cat"});
  run.input = big;
  const auto ran = run_program(run);
  ASSERT_TRUE(ran) << ran.error().full();
  EXPECT_TRUE(ran->status && ran->status->success());
  EXPECT_EQ(ran->out.size(), big.size());
  EXPECT_TRUE(ran->out == big);

  auto none = command({"sh", "-c", "read line; echo \"[$line]\""});
  EXPECT_EQ(run_program(none).value().out, "[]\n") << "without input, standard input is the null device";
}

TEST(RunProgram, InputTheChildDoesNotReadFailsWithoutEndingThisProcess) {
  auto run = command({"true"});
  // 1 MiB is far more than a pipe holds by default, so the input cannot be fully written before
  // `true` exits without reading it.
  run.input = std::string(1 << 20, 'x');
  const auto ran = run_program(run);
  ASSERT_FALSE(ran);
  ASSERT_TRUE(ran.error().is<ProgramInputFailed>()) << ran.error().full();
  EXPECT_EQ(ran.error().find<ProgramInputFailed>()->code, EPIPE);
  EXPECT_TRUE(no_child_left());
}

TEST(RunProgram, TheChildGetsThisEnvironmentOrTheOneGiven) {
  testing::ScopedEnv parent("TALVO_RUN_PROGRAM_PARENT", "inherited");
  const auto inherited = run_program(command({"sh", "-c", "echo \"$TALVO_RUN_PROGRAM_PARENT/$ONLY_GIVEN\""}));
  ASSERT_TRUE(inherited) << inherited.error().full();
  EXPECT_EQ(inherited->out, "inherited/\n");

  auto run = command({"sh", "-c", "echo \"$TALVO_RUN_PROGRAM_PARENT/$ONLY_GIVEN\""});
  // The list replaces the environment instead of adding to it, so the parent's variable expands to
  // nothing and the output is "/given".
  run.environment = std::vector<std::string>{"ONLY_GIVEN=given"};
  const auto given = run_program(run);
  ASSERT_TRUE(given) << given.error().full();
  EXPECT_EQ(given->out, "/given\n");
}

TEST(RunProgram, WithoutCaptureOnlyTheExitIsAwaited) {
  // The background process keeps the output open far past the child's own exit.
  auto run = command({"sh", "-c", "sleep 5 & echo shown"});
  run.capture_output = false;
  const auto start = Clock::now();
  const auto ran = run_program(run);
  ASSERT_TRUE(ran) << ran.error().full();
  EXPECT_TRUE(ran->status && ran->status->success());
  EXPECT_EQ(ran->out, "");
  // The background sleep lasts 5 s, so finishing in under 4 s shows that the run did not wait for
  // it.
  EXPECT_LT(Clock::now() - start, 4s);
}

}  // namespace
}  // namespace base
