/*
 * Holds the check helpers to results worked out by hand. The tests of single operations pass
 * literal samples, keys and frame lists straight to a helper. The others build a recording through
 * Synthetic, whose track ranges exclude their end frame, or walk a table with one rule per row,
 * which prints the row's name when it fails. Each test builds its own data, so none depends on
 * another.
 */
#include "kelp/motion_gate/check/shared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelp/motion_gate/check/prepare.h"
#include "kelp/motion_gate/defects.h"
#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate::check {
namespace {

using testing::Synthetic;

TEST(CheckOperations, ThresholdsComeFromTheTableByExactName) {
  EXPECT_EQ(threshold_of("pop-in"), 0.5f);
  EXPECT_EQ(threshold_of("twice"), 0.0f);
  EXPECT_EQ(threshold_of("lands-unseen"), 40.0f);
  EXPECT_EQ(threshold_of("Pop-in"), std::numeric_limits<float>::infinity());
}

// Segments starting with # are kept but not counted. From the end of /root/list/#3/label the two
// named ones are label and list, so the key starts at list. With fewer than two, as in a/#1/#2,
// the whole path stays.
TEST(CheckOperations, ShortKeysKeepTheLastTwoNamedSegmentsAndWhatFollows) {
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"/root/list/#3/label", "list/#3/label"}, {"label", "label"}, {"#3", "#3"}, {"", ""}, {"a/#1/#2", "a/#1/#2"},
  };
  for (const auto& c : cases) EXPECT_EQ(short_key(c.path), c.want) << c.path;
}

TEST(CheckOperations, TextsFoldRunsOfDigits) {
  EXPECT_EQ(strip_digits("12 new, 3 old"), "# new, # old");
  EXPECT_EQ(strip_digits("no digits"), "no digits");
  // A # already standing before the digits is folded in with them, so the result has one # and not
  // two.
  EXPECT_EQ(strip_digits("#5 left"), "# left");
}

TEST(CheckOperations, FrameGapsAndPhaseSteps) {
  const std::vector<std::uint64_t> frames{3, 4, 7, 8, 12};
  // A gap runs from the frame after one entry up to, but not including, the next: 4 then 7 gives
  // {5, 7}, which is frames 5 and 6.
  EXPECT_EQ(frame_gaps(frames), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{5, 7}, {9, 12}}));
  EXPECT_TRUE(frame_gaps(std::vector<std::uint64_t>{4}).empty());
  const std::vector<std::pair<std::uint64_t, float>> phases{{0, 0.9f}, {1, 0.1f}, {5, 0.3f}};
  // From 0.9 to 0.1 the phase is read across the wrap, 1.1 − 0.9 = 0.2. The next pair lies 4
  // frames apart, past the allowed 2, and gives no step.
  const std::vector<loops::PhaseStep> steps = loops::phase_steps(phases, 2);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].frame, 1u);
  EXPECT_NEAR(steps[0].step, 0.2f, 1e-6f);
}

TEST(CheckOperations, VisibilityIsClippedToTheWindowUnlessItsSideIsNaN) {
  TrackSample right{.rect = {900, 0, 50, 50}, .vis = {900, 0, 50, 50}};
  EXPECT_EQ(visible_area(right, {800, 600}), 0.0f);
  EXPECT_FALSE(is_visible(right, {800, 600}));
  TrackSample tall{.rect = {0, 0, 10, 2000}, .vis = {0, 0, 10, 2000}};
  EXPECT_EQ(visible_area(tall, {800, 600}), 6000.0f);
  EXPECT_EQ(visible_area(tall, {800, NAN}), 20000.0f);
}

// The box covers x −10 to 90, then −30 to 70. Clipped at 0 its origin stays put, while the visible
// width falls from 90 to 70.
TEST(CheckOperations, SlidingOutOnTheLeftShrinksTheVisibleWidthAtOrigin0) {
  std::vector<TrackSample> s{{.frame = 1, .vis = {-10, 0, 100, 20}}, {.frame = 2, .vis = {-30, 0, 100, 20}}};
  EXPECT_EQ(visible_step(s, {800, 600}, 0, 1), 0.0f);
  EXPECT_EQ(visible_step(s, {800, 600}, 2, 1), -20.0f);
  s[1].frame = 3;  // not the next frame
  EXPECT_EQ(visible_step(s, {800, 600}, 2, 1), 0.0f);
}

TEST(CheckOperations, ContentThatFitsItsViewCarriesNothing) {
  Synthetic r(10);
  const std::size_t content = r.track("/list/content");
  const std::size_t row = r.track("/list/content/row", content);
  r.still(content, 0, 5, {0, 100, 300, 500});
  r.still(content, 5, 10, {0, 60, 300, 500});
  r.still(row, 0, 5, {0, 200, 300, 40});
  r.still(row, 5, 10, {0, 160, 300, 40});
  const MotionRecording& rec = r.rec();
  // The query holds spans into the recording, so the edit of vis below reaches it without a
  // rebuild. Index 5 is frame 5 because the content has a sample in each frame from 0.
  const CarriedQuery q{.samples = rec.tracks[content].samples, .index = 5, .viewport = rec.viewport, .kicks = rec.kicks,
                       .tracks = rec.tracks, .track = content, .frame = 5, .edge = 1, .delta = -40};
  EXPECT_EQ(carried_count(q), 0u);
  // Clipped by its view, the same content carries its row.
  for (TrackSample& s : r.rec().tracks[content].samples) s.vis = {0, 100, 300, 300};
  EXPECT_EQ(carried_count(q), 1u);
}

TEST(CheckOperations, PaintedValuesAddTheOffsetToThePosition) {
  const std::vector<TrackSample> run{{.rect = {10, 20, 30, 40}, .offset = {5, -5}}};
  EXPECT_EQ(painted_lane(run, 0), std::vector<float>{15});
  EXPECT_EQ(painted_lane(run, 1), std::vector<float>{15});
  EXPECT_EQ(painted_lane(run, 2), std::vector<float>{30});
}

// b starts at frame 5, where the warm-up ends, and lasts to the end of the run, so it has neither
// event; c starts one frame later and counts. An unmount is dated to the first frame without the
// element: a's last sample is 19, its unmount 20.
TEST(CheckInputs, MountsAndUnmountsAtGapsAfterTheWarmUp) {
  Synthetic r(40);
  r.rec().warmup_end = 5;
  const std::size_t a = r.track("/a"), b = r.track("/b"), c = r.track("/c");
  r.still(a, 10, 20, {0, 0, 10, 10});
  r.still(a, 25, 31, {0, 0, 10, 10});
  r.still(b, 5, 40, {0, 0, 10, 10});
  r.still(c, 6, 8, {0, 0, 10, 10});
  const Prepared p = prepare(r.rec());
  const std::map<std::uint64_t, std::vector<std::size_t>> mounts{{6, {c}}, {10, {a}}, {25, {a}}};
  const std::map<std::uint64_t, std::vector<std::size_t>> unmounts{{8, {c}}, {20, {a}}, {31, {a}}};
  EXPECT_EQ(p.mounts, mounts);
  EXPECT_EQ(p.unmounts, unmounts);
}

TEST(CheckInputs, ASpinnersBobbingDotsAndTheirChildrenLoop) {
  Synthetic r(120);
  const std::size_t spinner = r.track("/spinner");
  r.still(spinner, 0, 120, {0, 0, 60, 20});
  std::vector<std::size_t> dots;
  for (int k = 0; k < 3; ++k) {
    const std::size_t dot = r.track("/spinner/dot" + std::to_string(k), spinner);
    dots.push_back(dot);
    // One swing takes 2π / 0.4, about 16 frames, so 120 frames hold more than seven.
    for (std::uint64_t f = 0; f < 120; ++f)
      r.put(dot, f, {20.0f * static_cast<float>(k), 5 + 4 * std::sin(static_cast<float>(f + 7 * k) * 0.4f), 6, 6});
  }
  const std::size_t inner = r.track("/spinner/dot0/inner", dots[0]);
  r.still(inner, 0, 120, {1, 1, 2, 2});
  const Prepared p = prepare(r.rec());
  for (const std::size_t d : dots) EXPECT_TRUE(p.looping.contains(d));
  // This box never moves itself: looping passes down from the dot, but not up to the spinner.
  EXPECT_TRUE(p.looping.contains(inner));
  EXPECT_FALSE(p.looping.contains(spinner));
}

TEST(CheckInputs, ReversalsCountTurnsPastTheDeadBandUnlessAnInputPromptedThem) {
  struct Row {
    std::string name;
    std::vector<float> opacities;
    std::vector<std::uint64_t> kicks;
    std::size_t want;
  };
  // Legs of 0.02 in steps of 0.004: no single step passes the dead band, their sum does.
  std::vector<float> drift;
  for (int leg = 0; leg < 5; ++leg)
    for (int k = 1; k <= 5; ++k) drift.push_back(0.5f + (leg % 2 == 0 ? 0.004f * k : 0.02f - 0.004f * k));
  drift.insert(drift.begin(), 0.5f);
  // Six values make five legs and four turns. The jitter swings by 0.01 and the drift's legs by
  // 0.02, so the dead band has to tell those two apart. The last row is the first with an input at
  // frame 1, where its first turn lies.
  const std::vector<Row> rows{
      {"up, down, up, down, up", {0.5f, 0.6f, 0.5f, 0.6f, 0.5f, 0.6f}, {}, 4},
      {"up, down, up, down", {0.5f, 0.6f, 0.5f, 0.6f, 0.5f}, {}, 3},
      {"jitter inside the dead band", {0.5f, 0.505f, 0.495f, 0.505f, 0.495f, 0.505f}, {}, 0},
      {"a slow drift adds up", drift, {}, 4},
      {"turns just after an input", {0.5f, 0.6f, 0.5f, 0.6f, 0.5f, 0.6f}, {1}, 0},
  };
  for (const Row& row : rows) {
    std::vector<TrackSample> samples;
    for (std::size_t f = 0; f < row.opacities.size(); ++f) samples.push_back({.frame = f, .opacity = row.opacities[f]});
    std::vector<Kick> kicks;
    for (const std::uint64_t k : row.kicks) kicks.push_back({.frame = k});
    EXPECT_EQ(reversals(samples, 0, kicks, 30), row.want) << row.name;
  }
}

TEST(LoopPhase, WrapsAndPhasesStillChangingAtTheEndLoop) {
  const auto track = [](std::vector<std::pair<std::uint64_t, float>> phases) {
    ElementTrack t;
    for (const auto& [f, p] : phases) t.samples.push_back({.frame = f, .loop_phase = p});
    return t;
  };
  // 0.75 and 0.25 are exact in binary, so their drop is exactly 0.5 and tests the edge of the
  // comparison. In a run of 10 frames the last is 9; in one of 11 it is 10, which the same samples
  // don't reach. The final row shows that coming to rest cancels an earlier wrap.
  const struct {
    const char* name;
    ElementTrack track;
    std::uint64_t frames;
    bool want;
  } cases[] = {
      {"a drop of 0.7 wraps", track({{0, 0.1f}, {1, 0.5f}, {2, 0.9f}, {3, 0.2f}}), 10, true},
      {"a drop of exactly 0.5 is no wrap", track({{0, 0.75f}, {1, 0.25f}}), 10, false},
      {"a drop across a missing frame is no wrap", track({{0, 0.9f}, {2, 0.2f}}), 10, false},
      {"still rising in the run's last frame", track({{7, 0.1f}, {8, 0.2f}, {9, 0.3f}}), 10, true},
      {"the same ending a frame earlier", track({{7, 0.1f}, {8, 0.2f}, {9, 0.3f}}), 11, false},
      {"a single phase sample", track({{9, 0.3f}}), 10, false},
      {"a wrap that comes to rest at 1.0 twice", track({{0, 0.9f}, {1, 0.2f}, {2, 1.0f}, {3, 1.0f}}), 10, false},
  };
  for (const auto& c : cases) EXPECT_EQ(loops::is_looping(c.track, c.frames), c.want) << c.name;
}

}  // namespace
}  // namespace kelp::motion_gate::check
