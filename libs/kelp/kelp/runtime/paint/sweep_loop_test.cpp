// A looping sweep moves its element on screen the way an offset motion does: the box is
// painted where the loop has carried it (in units of its own size), its children and its
// hit region go with it, it keeps asking for frames while the sweep has carried it out of
// its clip, and under reduced motion it holds its midway pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/controls/progress.h"
#include "kelp_motion/looping.h"

namespace kelp::runtime::paint {
namespace {

using kelp::paint::build::DrawnRect;
using testing::NoState;
using testing::Window;

el::El waiting_bar(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return el::El::column().key("app").size(320, 200).padding(20).child(kelp_kit::ProgressBar::view({}, theme));
}

DrawnRect drawn(const Window& w, std::string_view key) { return w.road.tables().drawn_rect[w.index(key)]; }

// The x of the painted box as wide and as high as `r`, when one is painted.
std::optional<float> painted_x(const Window& w, const DrawnRect& r) {
  const auto boxes = w.of_kind(draw::InstanceKind::Rect);
  const auto found = std::ranges::find_if(
      boxes, [&](const draw::Instance& in) { return std::fabs(in.rect.z - r.w) < 0.5f && std::fabs(in.rect.w - r.h) < 0.5f; });
  if (found == boxes.end()) return std::nullopt;
  return found->rect.x;
}

// Where the bar's segment is at loop progress p: from one of its widths left of the
// track's left edge to four widths right of it.
float expected_x(float track_x, float width, double p) { return track_x + (-1.0f + 5.0f * static_cast<float>(p)) * width; }

// The progress of the loop of `key` at the time of the clock it runs on.
double progress(const Window& w, std::string_view key, double period) {
  const commit::NodeId id = w.node(key).id;
  return std::fmod(w.rt.motion->store.clock_time(id) - w.rt.loops.at(id).start(), period) / period;
}

TEST(SweepLoop, AWaitingBarsSegmentCrossesItsTrackOnceAPeriodAndStartsOverAtItsLeft) {
  Window w(waiting_bar);
  w.frame(0);
  w.frame(0.5);  // the loop's intensity has sprung up
  w.frame(0.1);  // and the frames run at an even pace
  const DrawnRect track = drawn(w, "track");
  constexpr double period = 1.4;
  std::vector<float> xs;
  std::vector<double> ps;
  for (int k = 0; k < 15; ++k) {
    if (k > 0) w.frame(0.1);
    const DrawnRect fill = drawn(w, "fill");
    ASSERT_NEAR(fill.w, track.w / 4, 1.0f);
    const double p = progress(w, "fill", period);
    EXPECT_NEAR(fill.x, expected_x(track.x, fill.w, p), 1.0f) << "frame " << k << " at progress " << p;
    const std::optional<float> x = painted_x(w, fill);
    ASSERT_TRUE(x.has_value()) << "frame " << k;
    EXPECT_NEAR(*x, fill.x, 0.5f) << "the box is painted where the segment is drawn";
    EXPECT_TRUE(w.road.tables().effects.wakes.running) << "the sweep keeps frames coming";
    xs.push_back(fill.x);
    ps.push_back(p);
  }
  // The frames of one period stood the segment at as many places, from left of the
  // track to its right; the next frame, a period after the first, at the first place.
  const double apart = std::fmod(ps[14] - ps[0] + 1, 1.0);
  ASSERT_LT(std::min(apart, 1 - apart), 1e-6) << "the frames span one period";
  std::vector<float> sorted(xs.begin(), xs.end() - 1);
  std::ranges::sort(sorted);
  EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end()) << "a place painted twice";
  EXPECT_LT(sorted.front(), track.x);
  EXPECT_GT(sorted.back(), track.x + 3 * track.w / 4);
  EXPECT_NEAR(xs[14], xs[0], 1.0f);
}

TEST(SweepLoop, ReducedMotionHoldsTheSegmentAtItsMidwayPose) {
  Window w(waiting_bar);
  w.rt.reduced_motion = true;
  w.frame(0);
  w.frame(0.5);
  const DrawnRect track = drawn(w, "track");
  const float held = drawn(w, "fill").x;
  EXPECT_NEAR(held, expected_x(track.x, track.w / 4, 0.5), 1.0f);
  for (int k = 0; k < 10; ++k) {
    w.frame(0.13);
    EXPECT_EQ(drawn(w, "fill").x, held) << "frame " << k;
    EXPECT_FALSE(w.road.tables().effects.wakes.running) << "a still loop asks for no frames";
  }
}

// A pressable 10 x 10 dot holding a 4 x 4 child, in a 40 points wide clip, carried by its
// loop eight of its widths right and one down, starting over every two seconds.
kelp_motion::LoopCurve dot_curve = kelp_motion::curve::Sweep{};

el::El moving_dot(el::StateRef) {
  el::El dot = el::El()
                         .key("dot")
                         .size(10, 10)
                         .background({0, 0, 0, 1})
                         .on_press([](NoState&, el::Tx&) {})
                         .loop({.curve = dot_curve, .period = 2})
                         .child(el::El().key("pip").size(4, 4).background({1, 0, 0, 1}));
  return el::El::column().key("app").size(320, 200).child(el::El().key("clip").size(40, 10).clip().child(std::move(dot)));
}

TEST(SweepLoop, ChildrenAndTheHitRegionMoveWithTheLoopAndAnOutOfClipSweepKeepsItsFrames) {
  struct Case {
    std::string name;
    kelp_motion::LoopCurve curve;
  };
  const std::vector<Case> cases = {
      {"sweep", kelp_motion::curve::Sweep{.from = {0, 0}, .to = {8, 1}}},
      {"swing", kelp_motion::curve::Swing{.from = {0, 0}, .to = {8, 1}}},
  };
  for (const Case& c : cases) {
    dot_curve = c.curve;
    Window w(moving_dot);
    w.frame(0);
    w.frame(0.5);
    bool left_the_clip = false;
    float last_x = -1;
    for (int k = 0; k < 12; ++k) {
      w.frame(0.1);
      const DrawnRect dot = drawn(w, "dot");
      const DrawnRect pip = drawn(w, "pip");
      EXPECT_GT(dot.x, last_x) << c.name << ": it moves right while the period runs";
      last_x = dot.x;
      EXPECT_NEAR(dot.y, dot.x / 8, 1.0f) << c.name << ": y moves one width as x moves eight";
      EXPECT_EQ(pip.x, dot.x) << c.name;
      EXPECT_EQ(pip.y, dot.y) << c.name;
      const auto& hits = w.road.tables().regions.hits;
      const auto hit = std::ranges::find(hits, w.node("dot").id, &kelp::paint::build::HitRegion::node);
      if (dot.x < 40) {
        ASSERT_NE(hit, hits.end()) << c.name << " frame " << k;
        EXPECT_NEAR(hit->rect.x, dot.x, 0.5f) << c.name;
        EXPECT_NEAR(hit->rect.y, dot.y, 0.5f) << c.name;
      }
      left_the_clip = left_the_clip || dot.x >= 40;
      EXPECT_TRUE(w.road.tables().effects.wakes.running) << c.name << " frame " << k << " at x " << dot.x;
    }
    EXPECT_TRUE(left_the_clip) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
