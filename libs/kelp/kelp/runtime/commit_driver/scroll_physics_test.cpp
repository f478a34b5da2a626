// Vertical scroll physics in a window's frames: a fling glides and decays, the settle
// spring comes to rest by its two thresholds, and a container that sticks to its end
// pins itself when it comes to rest close enough to the end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100) > `rows` rows of 50: room for 400 with ten.
el::El physics_view(el::ScrollKind kind, int rows) {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(kind);
  for (int i = 0; i < rows; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(std::move(vp));
}

struct PhysicsWindow {
  std::shared_ptr<int> rows = std::make_shared<int>(10);
  runtime::paint::testing::Window w;
  explicit PhysicsWindow(el::ScrollKind kind)
      : w([kind, rows = rows](el::StateRef) { return physics_view(kind, *rows); }) {
    w.frame(1.0 / 60.0);
    w.frame(1.0 / 60.0);
  }
  commit::ScrollState& vp() { return w.driver.state.scroll_states.at(w.node("vp").id); }
  bool moving() { return w.rt.services.scroll->any_motion(w.rt); }
};

TEST(ScrollPhysicsFrames, AVerticalFlingGlidesFrameByFrameAndStopsAtTheEnd) {
  PhysicsWindow p(el::ScrollKind::Plain);
  ASSERT_EQ(p.vp().y.max, 400.0);
  // Content follows the finger: a flick upwards at 500 points per second scrolls down.
  pointer::fling_at(p.w.rt, 100, 50, -500.0f);
  ASSERT_TRUE(p.moving());
  p.w.frame(1.0 / 60.0);
  // (1 - e^(-2.002/60)) * 500 / 2.002 = 8.196; 500 * e^(-2.002/60) = 483.59.
  EXPECT_NEAR(p.vp().y.offset, 8.196, 0.01);
  ASSERT_TRUE(p.vp().y.velocity.has_value());
  EXPECT_NEAR(*p.vp().y.velocity, 483.59f, 0.05f);
  pointer::fling_at(p.w.rt, 100, 50, -3000.0f);
  for (int i = 0; i < 600 && p.moving(); ++i) p.w.frame(1.0 / 60.0);
  EXPECT_FALSE(p.moving());
  EXPECT_EQ(p.vp().y.offset, 400.0);
}

TEST(ScrollPhysicsFrames, AFlingPlaysOutOverFramesHoweverTheirTimeIsSplit) {
  // A frame of 1/60 s: stepped before input, given to the paint alone (a headless or an
  // input-woken frame), or split as a window's frame that catches up.
  struct Split {
    const char* name;
    double advance, paint;
  };
  const std::vector<Split> splits{
      {"all before input", 1.0 / 60, 0},
      {"all in the paint", 0, 1.0 / 60},
      {"a window's frame", 1.0 / 60 - 1.0 / 120, 1.0 / 120},
  };
  for (const Split& c : splits) {
    PhysicsWindow p(el::ScrollKind::Plain);
    pointer::fling_at(p.w.rt, 100, 50, -500.0f);
    p.w.rt.frame(c.advance, c.paint);
    // (1 - e^(-2.002/60)) * 500 / 2.002 = 8.196; 500 * e^(-2.002/60) = 483.59.
    EXPECT_NEAR(p.vp().y.offset, 8.196, 0.01) << c.name;
    ASSERT_TRUE(p.vp().y.velocity.has_value()) << c.name;
    EXPECT_NEAR(*p.vp().y.velocity, 483.59f, 0.05f) << c.name;
    // It glides on, slower each frame, until it stops short of the end: the whole
    // glide covers 500 / 2.002 = 249.75 less what is left below 1 point per second.
    double last = p.vp().y.offset;
    int frames = 0;
    for (; frames < 600 && p.moving(); ++frames) {
      p.w.rt.frame(c.advance, c.paint);
      EXPECT_GE(p.vp().y.offset, last) << c.name;
      last = p.vp().y.offset;
    }
    EXPECT_FALSE(p.moving()) << c.name;
    EXPECT_GT(frames, 60) << c.name;
    EXPECT_NEAR(p.vp().y.offset, 249.75, 0.6) << c.name;
  }
}

TEST(ScrollPhysicsFrames, TheSettleSpringRestsBelowATenthOfAPointAndFourPointsPerSecond) {
  struct Case {
    const char* name;
    float velocity;
    bool settles;
  };
  const std::vector<Case> cases{
      {"0.09 off at 3.9 points per second", 3.9f, true},
      {"0.09 off at 4.0 points per second", 4.0f, false},
      {"0.09 off at -3.9 points per second", -3.9f, true},
  };
  for (const Case& c : cases) {
    PhysicsWindow p(el::ScrollKind::Plain);
    p.vp().y.target = 200.0;
    p.vp().y.offset = 200.09;
    p.vp().y.velocity = c.velocity;
    // A frame that commits and moves no time: the zero step after the commit judges
    // the spring where it stands.
    p.w.commit_next_frame();
    p.w.frame(0.0);
    EXPECT_EQ(!p.vp().y.target.has_value(), c.settles) << c.name;
    EXPECT_NEAR(p.vp().y.offset, c.settles ? 200.0 : 200.09, 1e-5) << c.name;
    EXPECT_EQ(p.moving(), !c.settles) << c.name;
  }
}

TEST(ScrollPhysicsFrames, AStickingContainerPinsWithinHalfAPointOfItsEnd) {
  struct Case {
    const char* name;
    el::ScrollKind kind;
    double from_end;
    bool pins;
  };
  const std::vector<Case> cases{
      {"0.4 from the end", el::ScrollKind::StickToEnd, 0.4, true},
      {"0.6 from the end", el::ScrollKind::StickToEnd, 0.6, false},
      {"a plain container at the end", el::ScrollKind::Plain, 0.0, false},
  };
  for (const Case& c : cases) {
    PhysicsWindow p(c.kind);
    p.vp().pinned = false;
    p.vp().y.offset = 400.0 - c.from_end;
    p.w.frame(1.0 / 60.0);
    EXPECT_EQ(p.vp().pinned, c.pins) << c.name;
    p.w.frame(1.0 / 60.0);
    EXPECT_EQ(p.vp().y.offset, c.pins ? 400.0 : 400.0 - c.from_end) << c.name;
  }
}

TEST(ScrollPhysicsFrames, APinnedContainerFollowsItsGrowingContentAndAPlainOneStays) {
  struct Case {
    const char* name;
    el::ScrollKind kind;
    double after;  // the offset once four rows of 50 were added at the end
  };
  const std::vector<Case> cases{
      {"sticking to its end: at the new end", el::ScrollKind::StickToEnd, 600},
      {"plain, scrolled to its end: where it was", el::ScrollKind::Plain, 400},
  };
  for (const Case& c : cases) {
    PhysicsWindow p(c.kind);
    p.vp().y.offset = 400;
    p.w.frame(1.0 / 60.0);
    *p.rows = 14;
    p.w.commit_next_frame();
    p.w.frame(1.0 / 60.0);
    EXPECT_EQ(p.vp().y.max, 600.0) << c.name;
    EXPECT_EQ(p.vp().y.offset, c.after) << c.name;
    EXPECT_EQ(p.vp().pinned, c.kind == el::ScrollKind::StickToEnd) << c.name;
  }
}

TEST(ScrollPhysicsFrames, AnAnimatedScrollToTheEndSpringsThereOverFrames) {
  PhysicsWindow p(el::ScrollKind::Plain);
  p.w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    tx.scroll_to_end("vp", true);
    return false;
  };
  p.w.frame(1.0 / 60.0);
  p.w.rt.tick = nullptr;
  // It starts at most two heights (200) from the end and springs the rest.
  EXPECT_EQ(p.vp().y.offset, 200.0);
  ASSERT_TRUE(p.moving());
  p.w.frame(1.0 / 60.0);
  EXPECT_GT(p.vp().y.offset, 200.0);
  EXPECT_LT(p.vp().y.offset, 400.0);
  for (int i = 0; i < 600 && p.moving(); ++i) p.w.frame(1.0 / 60.0);
  EXPECT_EQ(p.vp().y.offset, 400.0);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
