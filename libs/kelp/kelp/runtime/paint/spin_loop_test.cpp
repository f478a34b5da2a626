// A spinning loop turns the icon it is declared on: the kit spinner's arc is drawn turned
// by a full turn per period of its loop, its faint ring stays still, and under reduced
// motion the arc holds still. Through a window runtime's frames and its own paint pass.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/controls/progress.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

el::El spinner_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return el::El::column().key("app").size(320, 200).padding(20).child(kelp_kit::Spinner::view({}, theme));
}

// The turns (radians) of the spinner's ring and arc as this frame draws them.
std::array<float, 2> turns(const Window& w) {
  const auto glyphs = w.of_kind(draw::InstanceKind::Glyph);
  EXPECT_EQ(glyphs.size(), 2u);
  if (glyphs.size() != 2) return {};
  return {glyphs[0].params.x, glyphs[1].params.x};
}

// The angle from `a` forward to `b`, in [0, 2 pi).
float forward(float a, float b) {
  const float two_pi = 2 * std::numbers::pi_v<float>;
  return std::fmod(std::fmod(b - a, two_pi) + two_pi, two_pi);
}

TEST(SpinLoop, TheSpinnersArcTurnsOnceAPeriodAndItsRingStaysStill) {
  Window w(spinner_view);
  w.frame(0);
  w.frame(0.1);
  // The spinner's loop takes 0.9 s a turn: a frame of 0.1 s turns the arc by 2 pi / 9,
  // one of 0.3 s by a third of a turn.
  struct Step {
    double seconds;
    float turned;
  } steps[] = {{0.1, 0.6981317f}, {0.1, 0.6981317f}, {0.3, 2.0943951f}, {0.45, 3.1415927f}};
  for (const Step& s : steps) {
    const auto before = turns(w);
    w.frame(s.seconds);
    const auto after = turns(w);
    EXPECT_EQ(after[0], 0.0f) << "the ring does not loop";
    EXPECT_EQ(before[0], 0.0f);
    EXPECT_NEAR(forward(before[1], after[1]), s.turned, 1e-3f) << "a frame of " << s.seconds << " s";
  }
}

TEST(SpinLoop, UnderReducedMotionTheArcHoldsStill) {
  Window w(spinner_view);
  w.rt.reduced_motion = true;
  w.frame(0);
  for (int i = 0; i < 4; ++i) {
    w.frame(0.2);
    EXPECT_EQ(turns(w)[1], 0.0f) << "frame " << i;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
