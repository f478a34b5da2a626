// Surface statistics on an injected clock: rates, the spin warning, snapshots.
#include "kelp/windows/surface_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::windows {
namespace {

using std::chrono::milliseconds;

// The members' order matters: stats is built from shared and t0, so both must be declared before
// it.
struct Stats {
  std::shared_ptr<SurfaceShared> shared = std::make_shared<SurfaceShared>();
  Instant t0{std::chrono::seconds(100)};
  SurfaceStats stats{"main", shared, t0};
  Instant at(int ms) const { return t0 + milliseconds(ms); }
};

TEST(SurfaceStats, ReportsTotalsAlwaysAndRatesOnceASecondHasPassed) {
  Stats s;
  // Each redraw also calls report(), the last at 0.5 s, so none of them reaches the one-second
  // mark.
  for (int i = 0; i < 6; ++i) s.stats.redraw(true, s.at(100 * i));  // all within the first 0.6 s
  s.stats.counters.loop_turns = 12;
  EXPECT_EQ(s.stats.report(s.at(600)), std::nullopt);
  auto snap = SurfaceStats::snapshot(*s.shared, s.at(600));
  EXPECT_EQ(snap.totals.redraws, 6u);
  EXPECT_EQ(snap.totals.loop_turns, 12u);
  // Without a rate report the time stays unset, although the totals above have already arrived.
  EXPECT_EQ(snap.last_report, std::nullopt);

  // 1.2 s after the creation: rates over 1.2 s, halves rounded away from zero.
  s.stats.counters.presents = 3;  // 2.5/s
  s.stats.report(s.at(1200));
  snap = SurfaceStats::snapshot(*s.shared, s.at(1200));
  // Six redraws and twelve loop turns over 1.2 s give 5 and 10 per second.
  EXPECT_EQ(snap.rates.redraws, 5u);
  EXPECT_EQ(snap.rates.loop_turns, 10u);
  EXPECT_EQ(snap.rates.presents, 3u);
  EXPECT_EQ(snap.last_report, s.at(1200));
  EXPECT_EQ(snap.name, "main");
}

// Of the three redraws only the first counts as unpaced: the second follows a wake and the third
// is paced.
TEST(SurfaceStats, UnpacedRedrawsCountOnlyWithoutAWake) {
  Stats s;
  s.stats.redraw(false, s.at(1));
  s.stats.woken_since_redraw = true;
  s.stats.redraw(false, s.at(2));
  s.stats.redraw(true, s.at(3));
  EXPECT_EQ(s.stats.counters.redraws, 3u);
  EXPECT_EQ(s.stats.counters.unpaced, 1u);
  EXPECT_FALSE(s.stats.woken_since_redraw);
}

TEST(SurfaceStats, SpinningTwoSecondsWarnsOnce) {
  // Each vector holds one entry per report, and the reports are one second apart, so an entry is
  // both the amount added and the resulting rate.
  struct Case {
    const char* name;
    std::vector<std::uint64_t> unpaced_per_second, failed_per_second;
    std::vector<bool> warned;  // per report
  };
  // In the second case the counter runs 1, 0, 1, 2, so the quiet second delays the warning to the
  // fourth report. The first case stays above the threshold in its third second but has already
  // warned.
  const std::vector<Case> cases = {
      {"busy twice", {500, 500, 500}, {0, 0, 0}, {false, true, false}},
      {"quiet in between", {500, 10, 500, 500}, {0, 0, 0, 0}, {false, false, false, true}},
      {"400 failures are not spinning", {0, 0, 0}, {400, 400, 400}, {false, false, false}},
      {"401 are", {0, 0}, {0, 401}, {false, false}},
      {"401 failures twice", {0, 0}, {401, 401}, {false, true}},
  };
  for (const Case& c : cases) {
    Stats s;
    ::testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < c.warned.size(); ++i) {
      s.stats.counters.unpaced += c.unpaced_per_second[i];
      s.stats.counters.timeouts += c.failed_per_second[i];
      // The first report falls exactly 1 s after creation, which is enough for rates.
      const auto warning = s.stats.report(s.at(1000 * static_cast<int>(i + 1)));
      EXPECT_EQ(warning.has_value(), c.warned[i]) << c.name << " report " << i;
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // A case that expects no warning must leave stderr empty, and one that expects a warning must
    // print something.
    const bool any = std::find(c.warned.begin(), c.warned.end(), true) != c.warned.end();
    EXPECT_EQ(printed.empty(), !any) << c.name;
  }
}

TEST(SurfaceStats, TheWarningCarriesTheReportLine) {
  Stats s;
  s.stats.set_pacing({.tag = PacingMode::Tag::vsync});
  ::testing::internal::CaptureStderr();
  // All of this lands in the first second. It brings the spin count to 1, which does not warn yet.
  s.stats.counters = {.redraws = 500, .unpaced = 500, .presents = 480, .occluded = 1, .timeouts = 2, .outdated = 3,
                      .loop_turns = 600, .wakes = 60};
  s.stats.report(s.at(1000));
  // Only redraws and unpaced grow in the second interval, so the other rates in the line are 0
  // while the totals still show 480 presents and 1 + 2 + 3 = 6 failures.
  s.stats.counters.redraws += 500;
  s.stats.counters.unpaced += 500;
  const auto warning = s.stats.report(s.at(2000));
  // The printed text ends in a newline, the returned one does not.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), *warning + "\n");
  EXPECT_EQ(*warning,
            "kelp: surface has spun for 2 s, a bug in Kelp: main: 500 redraws/s (500 unpaced), 0 presents/s, "
            "0 failed acquires/s (occluded 0, timeout 0, outdated 0), 0 skipped/s, 0 loop turns/s (0 wakes); "
            "totals 480 presents, 6 failed, 0 skipped; pacing: vsync");
}

TEST(SurfaceStats, SnapshotRatesGoStaleAfterTwoSeconds) {
  Stats s;
  s.stats.counters.presents = 60;
  s.stats.report(s.at(1000));
  EXPECT_EQ(SurfaceStats::snapshot(*s.shared, s.at(3000)).rates.presents, 60u);  // exactly 2 s: fresh
  // At 2.5 s after the report the rates read as zero, while the totals never expire.
  const auto stale = SurfaceStats::snapshot(*s.shared, s.at(3500));
  EXPECT_EQ(stale.rates, SurfaceCounters{});
  EXPECT_EQ(stale.totals.presents, 60u);
}

TEST(SurfaceStats, PacingModeTexts) {
  using T = PacingMode::Tag;
  EXPECT_EQ((PacingMode{T::idle}).text(), "idle");
  EXPECT_EQ((PacingMode{T::display_link}).text(), "display link");
  EXPECT_EQ((PacingMode{T::unpaced}).text(), "unpaced");
  // The code appears in the text for this tag alone.
  EXPECT_EQ((PacingMode{T::display_link_failed, -5}).text(), "display link failed (-5)");
}

// Needs a process where no observer was installed before, since the first one stays for good.
TEST(SurfaceStats, LaunchObserverHearsTheFirstPresentAfterEachSetUp) {
  struct Observer final : LaunchObserver {
    std::vector<int>* phases;
    void launch_phase(int p) override { phases->push_back(p); }
  };
  // Static because the installed observer outlives this test and keeps pointing at the vector.
  static std::vector<int> phases;
  auto o = std::make_unique<Observer>();
  o->phases = &phases;
  ASSERT_TRUE(set_launch_observer(std::move(o)));
  EXPECT_FALSE(set_launch_observer(std::make_unique<Observer>()));
  // No set-up has begun, so this present is not reported.
  notify_first_present();
  notify_gpu_setup();
  notify_first_present();
  // The wait ended with the present before, so phase 1 is not sent again.
  notify_first_present();
  EXPECT_EQ(phases, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace kelp::windows
