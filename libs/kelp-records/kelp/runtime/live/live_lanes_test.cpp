/*
 * Exercises the four-lane cell through its public calls: what a write stores, when it counts as a
 * change, whom it wakes and what a poll then reports. The table-driven tests build a fresh cell
 * for each row, so no mode, version or binding carries over. Times are passed in explicitly where
 * a blend depends on them, which keeps the expected lanes exact. The last test alone uses a second
 * thread, to look for mixed lanes under concurrent writes.
 */
#include "kelp/runtime/live/live_lanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace kelp::runtime::live {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// The explicit cast is needed because a floating-point duration does not convert implicitly to the
// clock's integer ticks.
timing::Instant at_seconds(double s) {
  return timing::Instant(std::chrono::duration_cast<timing::Instant::duration>(std::chrono::duration<double>(s)));
}

TEST(LiveLanes, SetStoresCanonicalLanesAndRefusesNan) {
  struct Case {
    Lanes in;
    bool stored;
    Lanes out;
  };
  const Case cases[] = {
      {{kNan, 0, 0, 1}, false, {1, 2, 3, 4}},
      {{-0.0f, 0, 0, 1}, true, {0.0f, 0, 0, 1}},
      {{kInf, -kInf, 5, 1}, true, {kMax, -kMax, 5, 1}},
      {{0.5f, 0.25f, 0, 1}, true, {0.5f, 0.25f, 0, 1}},
  };
  for (const Case& c : cases) {
    Live<Lanes> cell({1, 2, 3, 4});
    EXPECT_EQ(cell.set(c.in), c.stored);
    const Lanes got = cell.read().first;
    using Bits = std::array<std::uint32_t, 4>;
    // Compared as bits, since -0 and +0 are equal as floats and a wrongly kept -0 would pass.
    EXPECT_EQ(std::bit_cast<Bits>(got), std::bit_cast<Bits>(c.out));
  }
}

TEST(LiveLanes, SetModesDecideWhatCountsAsAChange) {
  struct Case {
    SetMode mode;
    bool second_same_notifies;
    std::uint64_t version_after_two;  // state word without the mode bits
  };
  // Versions move by 4 for each counted write: value mode skips the equal second one and stays at
  // 4, from-to modes count both and reach 8, and spring never moves it.
  const Case cases[] = {{SetMode::Spring, false, 0},
                        {SetMode::Value, false, 4},
                        {SetMode::FromTo, true, 8},
                        {SetMode::FromToSpare, true, 8}};
  for (const Case& c : cases) {
    int wakes = 0;
    auto handle = std::make_shared<WakeHandle>([&] { ++wakes; });
    Live<Lanes> cell({}, c.mode);
    const auto sub = cell.subscribe(handle);
    EXPECT_TRUE(cell.set({1, 0, 0, 1})) << int(c.mode);
    // Taking the request here clears it, so that the check after the second `set` can only see a
    // request made by that `set`.
    EXPECT_TRUE(handle->take_requested());
    EXPECT_EQ(cell.set({1, 0, 0, 1}), c.second_same_notifies) << int(c.mode);
    EXPECT_EQ(handle->take_requested(), c.second_same_notifies);
    EXPECT_EQ(cell.state() & ~std::uint64_t{3}, c.version_after_two) << int(c.mode);
    EXPECT_EQ(cell.state() & 3u, std::to_underlying(c.mode));
  }
}

TEST(LiveLanes, OneSetWakesEveryLiveWindowOnceUntilItRuns) {
  int first = 0, second = 0;
  auto a = std::make_shared<WakeHandle>([&] { ++first; });
  auto b = std::make_shared<WakeHandle>([&] { ++second; });
  auto gone = std::make_shared<WakeHandle>([] { FAIL() << "a dropped window was woken"; });
  Live<Lanes> cell;
  cell.subscribe(gone);
  EXPECT_EQ(cell.subscribe(a), cell.subscribe(a));  // one entry per window
  cell.subscribe(b);
  // Drops the test's own reference before the first write; if the handle were still woken, its
  // waker would fail the test.
  gone.reset();
  cell.set({0.1f, 0, 0, 0});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  cell.set({0.2f, 0, 0, 0});  // before the windows ran
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(a->take_requested());  // window a ran its frame
  // Window a's request was taken, so this write wakes it a second time; b still holds its first
  // request and stays at one wake.
  cell.set({0.3f, 0, 0, 0});
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

TEST(LiveLanes, PollReportsByTheModeOfTheChange) {
  struct Case {
    SetMode mode;
    ReportKind after_change;
  };
  const Case cases[] = {{SetMode::Spring, ReportKind::spring},
                        {SetMode::Value, ReportKind::value},
                        {SetMode::FromTo, ReportKind::from_to},
                        {SetMode::FromToSpare, ReportKind::from_to}};
  for (const Case& c : cases) {
    Live<Lanes> cell({1, 1, 1, 1}, c.mode);
    LiveBinding binding;
    const PollReport first = cell.poll(binding, 0.0);
    EXPECT_EQ(first.kind, ReportKind::value);
    EXPECT_EQ(first.value, (Lanes{1, 1, 1, 1}));
    EXPECT_EQ(cell.poll(binding, 0.0).kind, ReportKind::unchanged);
    // The start goes in before the `set` that announces it. Its 1,500,000,000 ns come back as 1.5
    // s, and only in the from-to modes.
    cell.set_start({0, 0, 0, 0}, 1'500'000'000);
    cell.set({2, 2, 2, 2});
    const PollReport changed = cell.poll(binding, 0.0);
    EXPECT_EQ(changed.kind, c.after_change) << int(c.mode);
    EXPECT_EQ(changed.value, (Lanes{2, 2, 2, 2}));
    EXPECT_FALSE(changed.transitioning);
    if (c.after_change == ReportKind::from_to) {
      EXPECT_EQ(changed.start, (Lanes{0, 0, 0, 0}));
      EXPECT_DOUBLE_EQ(changed.time, 1.5);
    }
    EXPECT_EQ(cell.poll(binding, 0.0).kind, ReportKind::unchanged);
  }
}

TEST(LiveLanes, TransitionBlendsFromThePreviousValue) {
  struct Case {
    double since_change;
    float lane;
    bool transitioning;
  };
  // The duration is 0.2 s, so 0.05 s after the change gives 0.05 / 0.2 = 0.25 of the way from 0 to
  // 1. A poll before the change is held at the old value, and 0.25 s is past the end, giving the
  // new value with the flag off.
  const Case cases[] = {{-0.1, 0.0f, true}, {0.0, 0.0f, true}, {0.05, 0.25f, true}, {0.25, 1.0f, false}};
  for (const Case& c : cases) {
    Live<Lanes> cell({0, 0, 0, 0}, SetMode::Value, {.enabled = true, .duration = 0.2});
    cell.set({1, 1, 1, 1}, at_seconds(10.0));
    LiveBinding binding;
    const PollReport r = cell.poll(binding, 10.0 + c.since_change);
    EXPECT_EQ(r.kind, ReportKind::value) << c.since_change;
    EXPECT_FLOAT_EQ(r.value[0], c.lane) << c.since_change;
    EXPECT_EQ(r.transitioning, c.transitioning) << c.since_change;
    // The same instant gives the same blend, so the second poll is unchanged although the
    // transition is still running in the first three rows.
    const PollReport again = cell.poll(binding, 10.0 + c.since_change);
    EXPECT_EQ(again.kind, ReportKind::unchanged);
    EXPECT_EQ(again.transitioning, c.transitioning);  // the flag goes with every report
  }
}

TEST(LiveLanes, PollNeverSeesLanesOfTwoWrites) {
  Live<Lanes> cell({0, 0, 0, 0}, SetMode::Value);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= 20000; ++i) {
      const float v = static_cast<float>(i);
      // All four lanes get the same number, so any difference between lanes in a poll means two
      // writes were mixed.
      cell.set({v, v, v, v});
    }
    done = true;
  });
  LiveBinding binding;
  std::uint64_t torn = 0, polls = 0;
  // The second condition guarantees at least one poll even if the writer finishes before this loop
  // starts.
  while (!done.load() || polls == 0) {
    const PollReport r = cell.poll(binding, 0.0);
    ++polls;
    if (r.value[0] != r.value[1] || r.value[1] != r.value[2] || r.value[2] != r.value[3]) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0u);
  // After the join no write is pending, so the last value must be there. A float holds 20000
  // exactly, and a report carries the value even when its kind is unchanged.
  EXPECT_EQ(cell.poll(binding, 0.0).value, (Lanes{20000, 20000, 20000, 20000}));
}

}  // namespace
}  // namespace kelp::runtime::live
