// A box anchored to another: the rectangle its node holds after a commit (what the
// tooling tree and the accessibility tree read as its layout) is where the paint draws
// it, beside its anchor as the anchor is shown when the anchor scrolls; and it is drawn
// at the scale its anchor's container has at the moment, while that scale animates.
#include <gtest/gtest.h>

#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp_layout/anchor/place.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

runtime::Answer tip_seen;  // the view's last answer for the tip's place in the window

// app > viewport "vp" (200 x 100, scrolls) > eight rows of 40; a tip below row r3,
// outside the viewport.
el::El rows_with_tip(el::StateRef) {
  if (runtime::Cx* cx = runtime::Cx::current()) tip_seen = cx->read_rect(std::string(runtime::kWindowPrefix) + "tip");
  el::El vp = el::El::column().key("vp").size(200, 100).scroll(el::ScrollKind::Plain);
  for (int i = 0; i < 8; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(200, 40));
  return el::El::column()
      .key("app")
      .child(std::move(vp))
      .child(el::El().key("tip").size(60, 20).anchored({.key = "r3", .side = kelp_layout::anchor::kBottom}));
}

el::Rect rect_of(const commit::FlatNode& n) {
  return {.x = n.rect.x0, .y = n.rect.y0, .width = n.width(), .height = n.height()};
}

TEST(AnchoredTip, TheNodesRectangleIsWhereTheTipIsDrawn) {
  Window w(rows_with_tip);
  w.frame(0.1);
  // Row r3 lies at 120..160, below the viewport's 100 points: the tip is placed under it.
  EXPECT_EQ(w.node("tip").rect.y0, 160.0f);

  // The viewport scrolls by 90 points; the next commit places the tip again.
  w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    tx.page(std::string("vp"), 1);
    return false;
  };
  w.frame(0.1);
  ASSERT_EQ(w.offset("vp"), 90.0);
  w.commit_next_frame();
  w.frame(0.1);

  const std::uint32_t tip = w.index("tip");
  const auto& drawn = w.rt.input.painted.visual;
  ASSERT_LT(tip, drawn.size());
  // Row r3 is shown at 30..70: the tip below it starts at 70.
  EXPECT_EQ(drawn[tip].y, 70.0f);
  EXPECT_EQ(rect_of(w.node("tip")), drawn[tip]);
  // A view reading where the tip is in the window is told the same.
  w.frame(0.1);
  ASSERT_TRUE(tip_seen);
  EXPECT_EQ(tip_seen->y, drawn[tip].y);
  EXPECT_EQ(tip_seen->x, drawn[tip].x);
}

float box_scale = 1.0f;  // the scale of the box holding the anchor

// app > box "box" (200 x 100, at `box_scale`, springing to it) > anchor "a"; a tip under "a".
el::El scaled_anchor(el::StateRef) {
  return el::El::column()
      .key("app")
      .child(el::El()
                 .key("box")
                 .size(200, 100)
                 .scale(box_scale)
                 .spring(0.4f, 0.0f)
                 .child(el::El().key("a").size(100, 40)))
      .child(el::El().key("tip").size(60, 20).anchored({.key = "a", .side = kelp_layout::anchor::kBottom}));
}

// While the anchor's container springs to a smaller scale, the tip is drawn at the
// container's scale of the moment, not at the one it springs to.
TEST(AnchoredTip, ATipTakesTheAnimatedScaleOfItsAnchorsContainer) {
  box_scale = 1.0f;
  Window w(scaled_anchor);
  w.frame(0.1);
  box_scale = 0.5f;
  w.commit_next_frame();
  w.frame(0.016);
  w.frame(0.05);
  const auto& drawn = w.rt.input.painted.visual;
  const std::uint32_t box = w.index("box"), tip = w.index("tip");
  ASSERT_LT(tip, drawn.size());
  const float shown = drawn[box].width / w.node("box").width();
  ASSERT_GT(shown, 0.55f);  // still on its way
  ASSERT_LT(shown, 0.99f);
  EXPECT_NEAR(drawn[tip].width / 60.0f, shown, 0.01f);
  box_scale = 1.0f;
}

}  // namespace
}  // namespace kelp::runtime::paint
