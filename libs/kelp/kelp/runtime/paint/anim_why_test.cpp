// A window's paint says why it wants the next frames: a still window wants none and
// names no reason; a box moving to its new place names its motion until it lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

float box_top = 0;

// app > spacer (box_top tall) > box (100 x 40).
el::El moving_box(el::StateRef) {
  return el::El::column()
      .key("app")
      .child(el::El().key("spacer").size(320, box_top))
      .child(el::El().key("box").size(100, 40));
}

std::vector<std::string> why(const testing::Window& w) { return kelp::paint::pass::anim_why_names(w.road.anim_why()); }

TEST(AnimWhy, AStillWindowNamesNoReasonAndAMovingBoxNamesItsMotionUntilItLands) {
  box_top = 0;
  testing::Window w(moving_box);
  w.frame(0.25);
  w.frame(0.25);
  EXPECT_EQ(why(w), std::vector<std::string>{});
  EXPECT_FALSE(w.rt.animating);

  box_top = 80;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);
  EXPECT_EQ(why(w), std::vector<std::string>{"tracks"});
  EXPECT_TRUE(w.rt.animating);

  for (int i = 0; i < 120 && w.rt.animating; ++i) w.frame(1.0 / 60);
  EXPECT_FALSE(w.rt.animating) << "the box lands";
  EXPECT_EQ(why(w), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelp::runtime::paint
