// The frame clock on an injected clock: spans, slow causes, the report rate
// limit and the rollup hand-over.
#include "kelp/windows/host_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows {
namespace {

using std::chrono::milliseconds;
using std::chrono::microseconds;
using enum runtime::interaction::ActionPriority;

// Time, CPU use and load move only when a test changes them, so expected durations are exact. The
// start at 1000 s leaves room to place input before the first frame, and `sent` keeps each rollup
// batch for inspection.
struct Env final : ClockEnv {
  Instant t{std::chrono::seconds(1000)};
  double cpu = 500.0;
  bool busy_system = false;
  std::vector<RollupBatch> sent;
  Instant now() override { return t; }
  double thread_cpu_ms() override { return cpu; }
  bool overloaded() override { return busy_system; }
  void send_rollup(RollupBatch b) override { sent.push_back(std::move(b)); }
  // Whole microseconds only: the cast drops any smaller fraction, so 1.5 ms adds 1500 us and
  // 0.0005 ms adds nothing.
  void advance(double ms) { t += microseconds(static_cast<long>(ms * 1000)); }
  // The phase tables are the thread's: leave them as found.
  ~Env() override { runtime::timing::thread_timing() = {}; }
};

// A clock whose slow threshold is one frame at 60 Hz, whatever the environment says.
HostClock make_clock() {
  HostClock clock;
  clock.slow_threshold_ms = 16.666666666666668;
  return clock;
}

// The control hash is fixed at 7, which the signature test relies on. Labels made with the same
// route and action are equal in hash, so repeated calls stand for the same interaction.
InteractionLabel summary(const char* route, runtime::interaction::ActionPriority rank,
                         const char* action = "on_press") {
  return {.route = {std::make_shared<const std::string>(route), std::hash<std::string>{}(route)},
          .control = {std::make_shared<const std::string>("button"), 7},
          .action = action,
          .priority = rank};
}

TEST(HostClock, InputOfOneFrameIsOneSpan) {
  Env env;
  HostClock clock = make_clock();
  // Queued input makes the frame read the thread's CPU time at its start, here 500. Without that
  // reading the 3 ms expected after `frame_end` could not be worked out.
  clock.frame_start(env, true);
  const Instant frame_start = env.t;
  clock.begin_interaction(summary("a", Pointer), frame_start - milliseconds(3), frame_start, milliseconds(2));
  EXPECT_TRUE(runtime::timing::thread_timing().frame_timing_on);
  // This event arrived 5 ms before the frame and the earlier one 3 ms before, so the span's start
  // moves back to the older arrival even though its label is handled second.
  clock.begin_interaction(summary("b", Pointer), frame_start - milliseconds(5), frame_start, milliseconds(1));
  // An event without an arrival instant leaves the earlier start alone. Its higher rank takes over
  // the label, while its handler time still adds up: 2 + 1 + 1 = 4 ms.
  clock.begin_interaction(summary("c", Continuous), std::nullopt, frame_start, milliseconds(1));
  ASSERT_TRUE(clock.span);
  EXPECT_EQ(clock.span->input_start, frame_start - milliseconds(5));
  EXPECT_DOUBLE_EQ(clock.span->handler_ms, 4.0);
  EXPECT_EQ(clock.span->label.route.view(), "c");
  clock.begin_interaction(summary("d", Continuous), std::nullopt, frame_start, milliseconds(0));
  EXPECT_EQ(clock.span->label.route.view(), "c");  // equal rank: the first stays

  // The phase table belongs to the thread, not the clock. `frame_end` has to move it into the span
  // and zero it, or the next frame would count these times again.
  runtime::timing::frame_phase_ms() = {1, 2, 3, 4, 5, 6};
  env.advance(4);
  env.cpu += 3;
  clock.frame_end(env, 9);
  EXPECT_FALSE(runtime::timing::thread_timing().frame_timing_on);
  EXPECT_EQ(clock.span->phase_ms, (PhaseTable{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(runtime::timing::frame_phase_ms(), PhaseTable{});
  EXPECT_EQ(clock.span->shaped_count, 9u);
  EXPECT_DOUBLE_EQ(*clock.span->cpu_used_ms, 3.0);
  EXPECT_EQ(clock.span->frame_end, env.t);
}

TEST(HostClock, ASpanThatNothingPresentedClosesAtTheNextFrame) {
  Env env;
  HostClock clock = make_clock();
  clock.frame_start(env, false);
  clock.begin_interaction(summary("a", None), std::nullopt, env.t, milliseconds(1));
  EXPECT_EQ(clock.span->input_start, env.t);  // no arrival instant: the frame's input start
  EXPECT_EQ(clock.span->cpu_start_ms, std::nullopt);
  env.advance(5);
  clock.frame_end(env, 0);
  const Instant ended = env.t;
  // These 100 idle ms must not count towards the interaction: with no present, it closes at the
  // instant its frame ended, not at the start of the frame that closes it.
  env.advance(100);
  const auto closed = clock.frame_start(env, false);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->presented_at, ended);
  EXPECT_FALSE(clock.span);
  // The frame start already took the span, so a late present finds nothing and the interaction is
  // not counted twice.
  EXPECT_EQ(clock.end_interaction(env, env.t), std::nullopt);
}

struct Outcome {
  bool slow;
  std::optional<SlowCause> cause;
};

// One interaction whose input arrived `waited` ms before its frame started,
// presented `present` ms after that start, with `cpu` ms used (none: the frame
// read no CPU time).
Outcome interaction(HostClock& clock, Env& env, double waited, double present, std::optional<double> cpu) {
  // Whether `cpu` is given doubles as the queued-input flag, since a frame without queued input
  // takes no CPU reading.
  clock.frame_start(env, cpu.has_value());
  const Instant frame_start = env.t;
  clock.begin_interaction(summary("route", None), frame_start - microseconds(static_cast<long>(waited * 1000)),
                          frame_start, milliseconds(0));
  env.advance(1);
  if (cpu) env.cpu += *cpu;
  clock.frame_end(env, 0);
  // The present instant is passed in rather than read from the clock, so it does not depend on the
  // 1 ms the frame itself took. The result is dereferenced unchecked below, which holds because a
  // span was opened above.
  const auto closed = clock.end_interaction(env, frame_start + microseconds(static_cast<long>(present * 1000)));
  // A present earlier than the frame's end must not turn the clock back for the next interaction.
  env.t = std::max(env.t, closed->presented_at);
  return {closed->cause.has_value(), closed->cause};
}

TEST(HostClock, SlowInteractionsAreClassified) {
  struct Case {
    const char* name;
    double waited, present;
    std::optional<double> cpu;
    bool overloaded;
    std::optional<SlowCause> cause;
    bool signature;  // remembered as slow
  };
  // Waiting and presenting add up against the 16.67 ms threshold: 2 + 10 = 12 is fast, while 10 +
  // 10 = 20 is slow only because of the wait. The 30 ms cases differ in CPU use and system load.
  // With no CPU reading, the load alone decides between `cpu` and `scheduler_wait`.
  const std::vector<Case> cases = {
      {"fast", 2, 10, 1.0, false, std::nullopt, false},
      {"lost before the frame", 10, 10, 1.0, false, SlowCause::queued, true},
      {"busy thread", 0, 30, 20.0, false, SlowCause::cpu, true},
      {"waiting on a busy system", 0, 30, 5.0, true, SlowCause::scheduler_wait, false},
      {"blocked", 0, 30, 5.0, false, SlowCause::blocked, true},
      {"no CPU time", 0, 30, std::nullopt, false, SlowCause::cpu, true},
      {"no CPU time, busy system", 0, 30, std::nullopt, true, SlowCause::scheduler_wait, false},
  };
  for (const Case& c : cases) {
    Env env;
    env.busy_system = c.overloaded;
    // A fresh clock per case keeps signatures and rollup entries from carrying over, so the
    // table's first entry is the only one.
    HostClock clock = make_clock();
    const Outcome o = interaction(clock, env, c.waited, c.present, c.cpu);
    EXPECT_EQ(o.cause, c.cause) << c.name;
    EXPECT_EQ(clock.slow_signatures.size(), c.signature ? 1u : 0u) << c.name;
    const rollup::Entry& e = clock.rollup_table.begin()->second;
    EXPECT_EQ(e.count, 1u) << c.name;
    // An interaction put down to the scheduler is counted in its own column, not as slow, and its
    // signature is not remembered.
    EXPECT_EQ(e.slow, c.signature ? 1u : 0u) << c.name;
    EXPECT_EQ(e.scheduler_wait, c.cause == SlowCause::scheduler_wait ? 1u : 0u) << c.name;
    EXPECT_DOUBLE_EQ(e.max_ms, c.waited + c.present) << c.name;
  }
}

TEST(HostClock, AtMostTenSlowReportsPerSecond) {
  Env env;
  HostClock clock = make_clock();
  std::vector<bool> reported;
  const Instant window = env.t;
  for (int i = 0; i < 12; ++i) {
    clock.frame_start(env, false);
    clock.begin_interaction(summary("r", None), std::nullopt, env.t, milliseconds(0));
    clock.frame_end(env, 0);
    // Presents fall at 20, 70, up to 570 ms, and each input starts at the previous present. The
    // first interaction thus lasts 20 ms and the others 50 ms: all over the threshold and all
    // within one second.
    const auto closed = clock.end_interaction(env, window + milliseconds(20 + 50 * i));  // all slow
    reported.push_back(closed->report);
    env.t = closed->presented_at;
  }
  EXPECT_EQ(reported, (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false, false}));
  // The count runs on past the limit: twelve were slow, ten were reported.
  EXPECT_EQ(clock.slow_reports, 12u);
  // A second after the window's start: a new window.
  clock.frame_start(env, false);
  clock.begin_interaction(summary("r", None), std::nullopt, env.t, milliseconds(0));
  clock.frame_end(env, 0);
  // 1020 ms is exactly 1000 ms after the first slow present at 20 ms, so reporting resumes and the
  // count starts again at one.
  EXPECT_TRUE(clock.end_interaction(env, window + milliseconds(1020))->report);
  EXPECT_EQ(clock.slow_reports, 1u);
}

TEST(HostClock, TheRollupIsHandedOnAfterAMinute) {
  Env env;
  HostClock clock = make_clock();
  clock.maybe_rollup(env, true);  // empty: never
  EXPECT_TRUE(env.sent.empty());
  // The period begins when the first interaction's input arrived, 2 ms before its frame, not when
  // it closed.
  const Instant start = env.t - milliseconds(2);
  interaction(clock, env, 2, 5, 1.0);
  ASSERT_EQ(clock.rollup_start, start);
  env.t = start + milliseconds(59'900);
  clock.maybe_rollup(env, false);
  EXPECT_TRUE(env.sent.empty());
  // The limit is inclusive: 59,900 ms sends nothing, exactly 60,000 ms does.
  env.t = start + milliseconds(60'000);
  clock.maybe_rollup(env, false);
  ASSERT_EQ(env.sent.size(), 1u);
  EXPECT_EQ(env.sent[0].start, start);
  EXPECT_EQ(env.sent[0].end, env.t);
  EXPECT_EQ(env.sent[0].entries.size(), 1u);
  // Table and start are both reset by the hand-over, so the next interaction opens a new period
  // and nothing is sent twice.
  EXPECT_TRUE(clock.rollup_table.empty());
  EXPECT_FALSE(clock.rollup_start);
}

TEST(HostClock, RollupBuckets) {
  // Upper edges are inclusive: bucket 0 ends at 0.1, and bucket 1 is 0.115 wide and ends at 0.215.
  // A huge total lands in the open last bucket instead of running past the histogram.
  const std::vector<std::pair<double, std::size_t>> cases = {
      {0.0, 0}, {0.1, 0}, {0.1001, 1}, {0.215, 1}, {0.2151, 2}, {1e12, 63}};
  for (const auto& [ms, bucket] : cases) EXPECT_EQ(rollup::bucket_of(ms), bucket) << ms;
}

TEST(HostClock, SignatureMixesRouteControlAndAction) {
  const InteractionLabel s = summary("r", None, "key");
  // Spelled out by hand so that a changed rotation or hash fails here; input handling must arrive
  // at the same value.
  EXPECT_EQ(interaction_signature(s), s.route.hash ^ std::rotl(std::uint64_t{7}, 21) ^ std::rotl(runtime::interaction::names::name_hash("key"), 4));
  EXPECT_NE(interaction_signature(s), interaction_signature(summary("r", None, "on_press")));
}

}  // namespace
}  // namespace kelp::windows
