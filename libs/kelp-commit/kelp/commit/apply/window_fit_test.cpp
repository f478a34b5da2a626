/*
 * Checks the height rounding, the choice between an instant and a sprung resize, and the cases
 * that post nothing. The tests start from later_commit, a plain commit with no flag set, and
 * change only what they are about. They read the outcome from the WindowFit they pass in, since
 * the request, the pending height and the follow mark are all left there.
 */
#include "kelp/commit/apply/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {
namespace {

// The two heights just above 100 straddle the 0.001 tolerance: 100.0004 stays at 100, 100.002 goes
// up to 101. At scale 1.5, 99.5 is 149.25 pixels, raised to 150, which is 100 points. Zero and NaN
// both end at the minimum of 1.
TEST(WindowFit, TheRootHeightIsRaisedToWholeDevicePixels) {
  struct Case {
    float height, scale, want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{100.0f, 2, 100.0f}, Case{100.2f, 2, 100.5f}, Case{100.0004f, 1, 100.0f},
                        Case{100.002f, 1, 101.0f}, Case{0, 1, 1.0f}, Case{nan, 1, 1.0f}, Case{99.5f, 1.5f, 100.0f}})
    EXPECT_FLOAT_EQ(fit_height(c.height, c.scale), c.want) << c.height << " at " << c.scale;
}

FitInputs later_commit(float root) {
  return {.root_height = root, .scale = 1, .window_width = 320, .window_height = 200};
}

TEST(WindowFit, ALaterCommitResizesWithTheDefaultSpringAndFollows) {
  WindowFit fit{.fit_to_content = true, .fit_animation = true};
  ASSERT_TRUE(fit_window(fit, later_commit(240)));
  EXPECT_EQ(fit.request, (ResizeRequest{.width = 320, .height = 240, .spring = ResizeSpring{0.3f, 0}, .animate = true}));
  EXPECT_EQ(fit.pending_height, 240.0f);
  EXPECT_TRUE(fit.follow);
  // While the window is still on its way, the same height posts nothing.
  fit.request.reset();
  // The inputs still report a window height of 200; it is the pending 240 that makes this call
  // return false.
  EXPECT_FALSE(fit_window(fit, later_commit(240)));
  EXPECT_FALSE(fit.request.has_value());
}

TEST(WindowFit, InstantCasesPostWithoutSpringAndOverridesCarryTheirSpring) {
  struct Case {
    const char* name;
    FitInputs in;
    std::optional<ResizeSpring> spring;
    bool follow;
  };
  // The copies are made before any flag is set, so each case differs from the plain commit in one
  // input.
  FitInputs first = later_commit(240), instant = first, reduced = first, override_spring = first, held = first;
  first.first_apply = true;
  instant.tx_no_layout_motion = true;
  reduced.reduced_motion = true;
  override_spring.tx_spring = ResizeSpring{0.5f, 0.2f};
  // A held pointer keeps the default spring and only stops the follow mark.
  held.pointer_held = true;
  for (const Case& c : {Case{"first apply", first, std::nullopt, false}, Case{"no layout motion", instant, std::nullopt, false},
                        Case{"reduced motion", reduced, std::nullopt, false},
                        Case{"spring override", override_spring, ResizeSpring{0.5f, 0.2f}, true},
                        Case{"pointer held", held, ResizeSpring{}, false}}) {
    WindowFit fit{.fit_to_content = true, .fit_animation = true};
    // An earlier request sits in the slot, to show that its `carried` outlives the replacement.
    fit.request = ResizeRequest{.carried = 7};
    ASSERT_TRUE(fit_window(fit, c.in)) << c.name;
    EXPECT_EQ(fit.request->spring, c.spring) << c.name;
    EXPECT_EQ(fit.request->animate, c.spring.has_value()) << c.name;
    EXPECT_EQ(fit.request->carried, 7) << c.name;
    EXPECT_EQ(fit.follow, c.follow) << c.name;
  }
}

TEST(WindowFit, AnEmptyListOrAWindowThatDoesNotFitPostsNothing) {
  FlatList one(1);
  one[0].frame.height = 50;
  WindowFit off;
  // The root height of 0 passed here is overwritten by the first node's 50.
  EXPECT_FALSE(fit_to_content(off, one, later_commit(0)));
  WindowFit on{.fit_to_content = true};
  EXPECT_FALSE(fit_to_content(on, {}, later_commit(0)));
  EXPECT_TRUE(fit_to_content(on, one, later_commit(0)));
  EXPECT_EQ(on.request->height, 50.0f);
}

}  // namespace
}  // namespace kelp::commit::apply
