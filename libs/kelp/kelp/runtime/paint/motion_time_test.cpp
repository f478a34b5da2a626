// The window's motion time takes every frame step once, scaled by the time scale: the
// step before input and the paint pass's own step alike. A looping sweep and a spring
// are drawn where that time puts them, whichever way the frames split their steps, a
// time scale of 0.5 halves their motion, and a subtree whose clock is paused holds its
// nodes where they stood.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/looping.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

bool lit = false;

// A box that sweeps four of its widths to the right once a second, the same box inside a
// row whose clock is paused, and a box whose opacity springs from 0.2 to 1 once lit.
el::El view(el::StateRef) {
  const kelp_motion::LoopSpec sweep{.curve = kelp_motion::curve::Sweep{.from = {0, 0}, .to = {4, 0}}, .period = 1};
  return el::El::column()
      .key("app")
      .size(320, 200)
      .align_items(el::item_align::start)
      .child(el::El().key("sweep").size(40, 20).background({1, 1, 1, 1}).loop(sweep))
      .child(el::El()
                 .key("paused")
                 .size(320, 20)
                 .loop_rate(0)
                 .align_items(el::item_align::start)
                 .child(el::El().key("held").size(40, 20).background({1, 1, 1, 1}).loop(sweep)))
      .child(el::El().key("fade").size(60, 20).background({1, 1, 1, 1}).opacity(lit ? 1.0f : 0.2f).spring(0.5f, 0));
}

float drawn_x(const Window& w, std::string_view key) { return w.road.tables().drawn_rect[w.index(key)].x; }

// The alpha of the painted box 60 pixels wide.
std::optional<float> fade_alpha(const Window& w) {
  for (const draw::Instance& in : w.of_kind(draw::InstanceKind::Rect)) {
    if (in.rect.z == 60) return in.fill.w;
  }
  return std::nullopt;
}

struct Shown {
  float sweep_x, held_x;
  float alpha;
};

TEST(MotionTime, LoopsAndSpringsMoveByEachScaledStepOnceWhereverTheFrameTakesIt) {
  struct Case {
    const char* name;
    double advance, paint_advance;
    float time_scale;
    int frames;
    double motion;  // the motion time the frames reach
  };
  const std::vector<Case> cases = {
      {"the paint's own step", 0.0, 0.05, 1.0f, 6, 0.3},
      {"the step before input", 0.05, 0.0, 1.0f, 6, 0.3},
      {"split as the window host splits a late frame", 0.0425, 0.0075, 1.0f, 6, 0.3},
      {"half speed, twice the step", 0.0, 0.1, 0.5f, 6, 0.3},
      {"half speed, twice the frames", 0.025, 0.025, 0.5f, 12, 0.3},
      {"full speed, twice the step", 0.0, 0.1, 1.0f, 6, 0.6},
  };
  std::map<double, Shown> first_at;  // what the first case reaching each motion time drew
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lit = false;
    Window w(view);
    w.rt.motion_time.time_scale = c.time_scale;
    w.frame(0);
    const float sweep_start = drawn_x(w, "sweep"), held_start = drawn_x(w, "held");
    lit = true;
    w.commit_next_frame();
    w.frame(0);  // the spring starts at motion time 0
    ASSERT_EQ(w.rt.motion_time.time, 0.0);
    for (int k = 0; k < c.frames; ++k) w.rt.frame(c.advance, c.paint_advance);
    EXPECT_NEAR(w.rt.motion_time.time, c.motion, 1e-9);
    EXPECT_NEAR(w.rt.motion->store.time(), c.motion, 1e-9) << "the store's clock follows the motion time";
    const std::optional<float> alpha = fade_alpha(w);
    ASSERT_TRUE(alpha.has_value());
    const Shown shown{.sweep_x = drawn_x(w, "sweep"), .held_x = drawn_x(w, "held"), .alpha = *alpha};
    EXPECT_GT(shown.sweep_x, sweep_start + 10) << "the sweep moved";
    EXPECT_GT(shown.alpha, 0.3f) << "the spring moved";
    EXPECT_LT(shown.alpha, 1.0f);
    EXPECT_EQ(shown.held_x, held_start) << "a paused clock holds its subtree";
    EXPECT_EQ(w.rt.motion->store.clock_time(w.node("held").id), 0.0);
    const auto [known, fresh] = first_at.try_emplace(c.motion, shown);
    if (fresh) continue;
    EXPECT_NEAR(shown.sweep_x, known->second.sweep_x, 0.01f);
    EXPECT_NEAR(shown.alpha, known->second.alpha, 1e-4f);
  }
  ASSERT_EQ(first_at.size(), 2u);
  EXPECT_GT(first_at.at(0.6).sweep_x, first_at.at(0.3).sweep_x + 10) << "half speed halves the motion";
  EXPECT_GT(first_at.at(0.6).alpha, first_at.at(0.3).alpha + 0.05f);
}

}  // namespace
}  // namespace kelp::runtime::paint
