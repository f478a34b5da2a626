// Touch scrolling in a window's frames: a finger drags a list with a
// rubber band past its ends and holds it still while down; a lift soon after the last
// move flings at the finger's speed, a late lift leaves no fling; a list pulled past its
// top springs back; a tap presses the element under it and scrolls nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/input/touch/touch.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using input::touch::Phase;

// vp (320 x 100, scrolls) > ten rows of 50, the first a button: room for 400.
el::El touch_list_view(el::ScrollKind kind, const std::shared_ptr<int>& presses) {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(kind);
  vp = std::move(vp).child(el::El().key("r0").size(320, 50).on_press(
      [presses](runtime::paint::testing::NoState&, el::Tx&) { ++*presses; }));
  for (int i = 1; i < 10; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(std::move(vp));
}

struct TouchWindow {
  std::shared_ptr<int> presses = std::make_shared<int>(0);
  runtime::paint::testing::Window w;
  double now = 1.0;
  explicit TouchWindow(el::ScrollKind kind = el::ScrollKind::Plain)
      : w([kind, p = presses](el::StateRef) { return touch_list_view(kind, p); }) {
    w.frame(1.0 / 60);
    w.frame(1.0 / 60);
  }
  commit::ScrollState& vp() { return w.driver.state.scroll_states.at(w.node("vp").id); }
  void touch(Phase phase, float x, float y) { input::touch::handle(w.rt, 7, phase, x, y, now); }
  // Moves the finger from its place by `dy` in `steps` samples, `dt` seconds apart.
  void drag(float x, float from_y, float dy, int steps, double dt) {
    for (int i = 1; i <= steps; ++i) {
      now += dt;
      touch(Phase::Moved, x, from_y + dy * static_cast<float>(i) / static_cast<float>(steps));
    }
  }
};

TEST(TouchScrollFrames, TheRubberBandGivesAbout194PointsForAPullOf1000) {
  EXPECT_NEAR(input::touch::rubber_band(-1000.0, 400.0), -194.1176, 1e-3);
  EXPECT_NEAR(input::touch::rubber_band(1400.0, 400.0), 594.1176, 1e-3);
  EXPECT_EQ(input::touch::rubber_band(250.0, 400.0), 250.0) << "inside the range the content follows the finger";
  EXPECT_GT(input::touch::rubber_band(-1e9, 400.0), -300.0) << "never 300 points past the end";
}

TEST(TouchScrollFrames, APullPastTheTopIsHeldWhileDownAndSpringsBackAfterALateLift) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 20);
  t.drag(100, 20, 1000, 20, 0.01);
  EXPECT_NEAR(t.vp().y.offset, -194.1176, 1e-3);
  for (int i = 0; i < 5; ++i) t.w.frame(1.0 / 60);
  EXPECT_NEAR(t.vp().y.offset, -194.1176, 1e-3) << "the finger holds it";
  EXPECT_TRUE(t.w.rt.services.scroll->any_motion(t.w.rt) || t.vp().moving) << "a held container counts as moving";
  t.now += 0.1;
  t.touch(Phase::Ended, 100, 1020);
  ASSERT_TRUE(t.vp().y.velocity.has_value());
  EXPECT_EQ(*t.vp().y.velocity, 0.0f) << "a lift 0.1 s after the last move gives no fling";
  double last = t.vp().y.offset;
  int frames = 0;
  for (; frames < 120 && t.vp().y.offset < 0.0; ++frames) {
    t.w.frame(1.0 / 60);
    EXPECT_GE(t.vp().y.offset, last) << frames;
    last = t.vp().y.offset;
  }
  EXPECT_EQ(t.vp().y.offset, 0.0);
  EXPECT_GT(frames, 5) << "it springs back over frames";
  EXPECT_LT(frames, 120);
  EXPECT_FALSE(t.w.rt.services.scroll->any_motion(t.w.rt));
  EXPECT_EQ(*t.presses, 0) << "a press that became a scroll activates nothing";
}

TEST(TouchScrollFrames, AnEarlyLiftFlingsAtTheFingersSpeed) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 90);
  t.drag(100, 90, -60, 6, 0.02);  // 500 points per second upwards: the content scrolls down
  EXPECT_NEAR(t.vp().y.offset, 60.0, 1e-4);
  t.now += 0.05;
  t.touch(Phase::Ended, 100, 30);
  ASSERT_TRUE(t.vp().y.velocity.has_value());
  EXPECT_NEAR(*t.vp().y.velocity, 500.0f, 0.5f);
  t.w.frame(1.0 / 60);
  // (1 - e^(-2.002/60)) * 500 / 2.002 = 8.196 points further.
  EXPECT_NEAR(t.vp().y.offset, 60.0 + 8.196, 0.02);
  for (int i = 0; i < 600 && t.w.rt.services.scroll->any_motion(t.w.rt); ++i) t.w.frame(1.0 / 60);
  EXPECT_FALSE(t.w.rt.services.scroll->any_motion(t.w.rt));
  EXPECT_NEAR(t.vp().y.offset, 60.0 + 500.0 / 2.002, 1.0) << "the glide covers v / k";
}

TEST(TouchScrollFrames, AFlickFasterThan8000PointsPerSecondFlingsAt8000) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 95);
  t.drag(100, 95, -90, 3, 0.0025);  // 12000 points per second
  t.now += 0.05;
  t.touch(Phase::Ended, 100, 5);
  ASSERT_TRUE(t.vp().y.velocity.has_value());
  EXPECT_EQ(*t.vp().y.velocity, 8000.0f);
}

TEST(TouchScrollFrames, ALiftTooLongAfterTheLastMoveLeavesTheListWhereTheFingerLeftIt) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 90);
  t.drag(100, 90, -60, 6, 0.01);
  t.now += 0.25;
  t.touch(Phase::Ended, 100, 30);
  for (int i = 0; i < 10; ++i) t.w.frame(1.0 / 60);
  EXPECT_NEAR(t.vp().y.offset, 60.0, 1e-4);
}

TEST(TouchScrollFrames, ATapPressesTheElementUnderTheFingerAndScrollsNothing) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 20);
  t.now += 0.02;
  t.touch(Phase::Moved, 103, 24);  // 5 points: still a tap
  t.now += 0.02;
  t.touch(Phase::Ended, 103, 24);
  t.w.frame(1.0 / 60);
  EXPECT_EQ(*t.presses, 1);
  EXPECT_EQ(t.vp().y.offset, 0.0);
}

TEST(TouchScrollFrames, ADragClearsThePinOfAListThatSticksToItsEnd) {
  TouchWindow t(el::ScrollKind::StickToEnd);
  ASSERT_TRUE(t.vp().pinned);
  ASSERT_EQ(t.vp().y.offset, 400.0);
  t.touch(Phase::Began, 100, 20);
  t.drag(100, 20, 50, 5, 0.01);
  EXPECT_FALSE(t.vp().pinned);
  EXPECT_NEAR(t.vp().y.offset, 350.0, 1e-4);
  t.now += 0.2;
  t.touch(Phase::Ended, 100, 70);
  t.w.frame(1.0 / 60);
  EXPECT_NEAR(t.vp().y.offset, 350.0, 1e-4) << "away from the end the list stays unpinned";
}

TEST(TouchScrollFrames, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
  TouchWindow t;
  t.touch(Phase::Began, 100, 90);
  input::touch::handle(t.w.rt, 8, Phase::Began, 100, 10, t.now);
  input::touch::handle(t.w.rt, 8, Phase::Moved, 100, 80, t.now + 0.01);
  EXPECT_EQ(t.vp().y.offset, 0.0);
  EXPECT_EQ(t.w.rt.input.touch.touch.touch_id, 7u);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100, anchors) > twelve rows of 30, the first three 60 once grown; below it
// a button (100..130) that grows them.
el::El anchored_rows(const std::shared_ptr<bool>& grown) {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).scroll_anchoring();
  for (int i = 0; i < 12; ++i) {
    vp = std::move(vp).child(el::El().key("a" + std::to_string(i)).size(320, *grown && i < 3 ? 60 : 30));
  }
  return el::El::column().key("app").child(std::move(vp)).child(
      el::El().key("grow").size(320, 30).on_press([grown](runtime::paint::testing::NoState&, el::Tx& tx) {
        *grown = true;
        tx.request_commit();
      }));
}

TEST(TouchScrollFrames, RowsGrowingAboveAfterATouchScrollLeaveTheRowAtTheTopInPlace) {
  auto grown = std::make_shared<bool>(false);
  runtime::paint::testing::Window w([grown](el::StateRef) { return anchored_rows(grown); });
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);
  double now = 1;
  input::touch::handle(w.rt, 1, Phase::Began, 100, 95, now);
  for (int i = 1; i <= 10; ++i) input::touch::handle(w.rt, 1, Phase::Moved, 100, 95 - 10.0f * i, now += 0.01);
  input::touch::handle(w.rt, 1, Phase::Ended, 100, -5, now += 0.3);
  for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
  ASSERT_NEAR(w.offset("vp"), 100.0, 1e-4);
  // A tap on the button grows the rows above.
  input::touch::handle(w.rt, 2, Phase::Began, 100, 115, now += 1);
  input::touch::handle(w.rt, 2, Phase::Ended, 100, 115, now += 0.05);
  w.frame(1.0 / 60);
  w.frame(1.0 / 60);
  ASSERT_TRUE(*grown);
  // The rows above grow in over frames; the anchor follows where they are drawn.
  for (int i = 0; i < 60; ++i) w.frame(1.0 / 60);
  EXPECT_NEAR(w.offset("vp"), 190.0, 0.5);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
