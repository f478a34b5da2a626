// Scroll anchoring in a window's frames: rows inserted above what an anchoring
// container shows leave the visible row where the last paint drew it, unless the
// container rests at its top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100, anchors) > `inserted` new rows of 50 > ten rows r0 to r9 of 50; one
// group g of 200 (two rows of 100 inside) may stand first.
struct AnchorRows {
  int inserted = 0;
  bool group = false;
};

el::El anchored_view(const AnchorRows& rows) {
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).scroll_anchoring();
  for (int i = 0; i < rows.inserted; ++i) vp = std::move(vp).child(el::El().key("n" + std::to_string(i)).size(320, 50));
  if (rows.group) {
    vp = std::move(vp).child(el::El::column()
                                 .key("g")
                                 .child(el::El().key("g0").size(320, 100))
                                 .child(el::El().key("g1").size(320, 100)));
  }
  for (int i = 0; i < 10; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(std::move(vp));
}

TEST(ScrollAnchorFrames, RowsInsertedAboveLeaveTheVisibleRowOnScreen) {
  struct Case {
    const char* name;
    bool group;
    double offset;    // before the insert
    double expected;  // after two rows of 50 went in at the top
    const char* seen;  // the row drawn at the viewport's top afterwards, if any
    float seen_top;
  };
  const std::vector<Case> cases{
      {"at 0.5 there is no anchor: the rows push the content down", false, 0.5, 0.5, "n0", -0.5f},
      {"a row starting at the top stays there", false, 200, 300, "r4", 0},
      {"a row cut off at the top keeps its cut", false, 225, 325, "r4", -25},
      {"a group cut off at the top: its visible child stays", true, 150, 250, "g1", -50},
  };
  for (const Case& c : cases) {
    auto rows = std::make_shared<AnchorRows>(AnchorRows{.group = c.group});
    runtime::paint::testing::Window w([rows](el::StateRef) { return anchored_view(*rows); });
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = c.offset;
    w.frame(0.01);
    w.frame(0.01);
    rows->inserted = 2;
    w.commit_next_frame();
    // The rows move to their new places over frames; once they rest the anchor is back
    // where it was drawn.
    for (int k = 0; k < 60; ++k) w.frame(0.01);
    EXPECT_NEAR(w.offset("vp"), c.expected, 1.0 / 64) << c.name;
    const commit::FlatNode& seen = w.node(c.seen);
    EXPECT_NEAR(seen.rect.y0 - w.node("vp").rect.y0 - static_cast<float>(w.offset("vp")), c.seen_top, 1.0 / 64)
        << c.name;
  }
}

TEST(ScrollAnchorFrames, AHandlersRequestOrAMoveThisFrameTakesThePlaceOfTheAnchor) {
  struct Case {
    const char* name;
    bool keep_r6;   // the handler asks to keep r6 10 below the top in the insert frame
    bool wheeled;   // the container was wheeled by 20 just before the insert
    double expected;
  };
  // At 200 r4 starts at the top; two rows of 50 go in above it.
  const std::vector<Case> cases{
      {"the anchor alone keeps r4 at the top", false, false, 300},
      {"the handler's key wins: r6 lands 10 below the top", true, false, 400 - 10},
      {"just moved by the wheel: no anchor, the rows push it down", false, true, 220},
  };
  for (const Case& c : cases) {
    auto rows = std::make_shared<AnchorRows>();
    runtime::paint::testing::Window w([rows](el::StateRef) { return anchored_view(*rows); });
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 200;
    w.frame(0.01);
    w.frame(0.01);
    rows->inserted = 2;
    w.rt.tick = [&c](el::StateRef, runtime::Tx& tx, double) {
      if (c.keep_r6) tx.scroll_to_key({.key = "r6", .y = 10, .to_element = true});
      tx.request_commit();
      return false;
    };
    if (c.wheeled) pointer::wheel_at(w.rt, 100, 50, -20);
    w.frame(0.01);
    w.rt.tick = nullptr;
    for (int k = 0; k < 60; ++k) w.frame(0.01);
    EXPECT_NEAR(w.offset("vp"), c.expected, 1.0 / 64) << c.name;
  }
}

TEST(ScrollAnchorFrames, AWheelScrollCountsAsMovingForItsOwnFrameOnly) {
  // How a host splits a frame's time: before input, for the paint, or none at all.
  struct Split {
    const char* name;
    double advance, paint;
  };
  const std::vector<Split> splits{
      {"all before input", 0.01, 0},
      {"all in the paint", 0, 0.01},
      {"a window's frame", 0.01 - 1.0 / 120, 1.0 / 120},
      {"input only", 0, 0},
  };
  for (const Split& c : splits) {
    auto rows = std::make_shared<AnchorRows>();
    runtime::paint::testing::Window w([rows](el::StateRef) { return anchored_view(*rows); });
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 200;
    w.frame(0.01);
    w.frame(0.01);
    // The wheel's frame: r4 (200..250) is cut 20 at the top afterwards.
    gesture::queue_wheel(w.rt, {.dy = -20, .x = 100, .y = 50, .precise = true});
    w.rt.frame(c.advance, c.paint);
    ASSERT_EQ(w.offset("vp"), 220.0) << c.name;
    // The next frame's commit puts two rows of 50 above: r4 keeps its cut.
    rows->inserted = 2;
    w.commit_next_frame();
    // r4 is drawn where it was, whether or not time lets the rows move to their places.
    for (int k = 0; k < 60; ++k) w.rt.frame(c.advance, c.paint);
    const auto& drawn = w.road.tables().drawn_rect;
    EXPECT_NEAR(drawn[w.index("r4")].y - drawn[w.index("vp")].y, -20.0f, 1.0 / 64) << c.name;
    if (c.advance + c.paint == 0) continue;
    EXPECT_NEAR(w.offset("vp"), 320.0, 1.0 / 64) << c.name;
    const commit::FlatNode& r4 = w.node("r4");
    EXPECT_NEAR(r4.rect.y0 - w.node("vp").rect.y0 - static_cast<float>(w.offset("vp")), -20.0f, 1.0 / 64) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
