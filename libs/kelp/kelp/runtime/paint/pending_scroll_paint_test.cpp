// A request to bring an element to its place below its scroll container's top that a
// commit leaves pending (one made after the frame's own request step) is settled by
// the paint that follows: the paint draws, moves
// the container by how far the element was drawn from its place, and draws again, so
// that the frame shows the element where it was asked to be. A paint with nothing
// pending draws once.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

// A 100-point viewport over a 20-point header stuck to its top and twenty rows of
// 20 points: 320 points of room.
el::El scroll_rows_view(el::StateRef) {
  el::El head = el::El().key("head").height(20);
  head.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
  el::El rows = el::El::column().key("rows").child(std::move(head));
  for (int i = 0; i < 20; ++i) rows = std::move(rows).child(el::El().key("r" + std::to_string(i)).height(20));
  return el::El::column().key("app").child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(rows)));
}

struct PendingCase {
  const char* key;
  float margin;
  double offset;          // the viewport's offset after the one paint
  float drawn_below_top;  // where the element is drawn below the viewport's top
  std::uint64_t builds;
};

TEST(PendingScrollPaint, APendingRequestIsSettledByARebuildOfTheSamePaint) {
  const PendingCase cases[] = {
      {.key = "r7", .margin = 0, .offset = 160, .drawn_below_top = 0, .builds = 2},
      {.key = "r7", .margin = 10, .offset = 150, .drawn_below_top = 10, .builds = 2},
      // Below the room: the viewport stops at its end, and the next round moves nothing.
      {.key = "r19", .margin = 0, .offset = 320, .drawn_below_top = 80, .builds = 2},
      // Already in its place: nothing moves, nothing is drawn twice.
      {.key = "head", .margin = 0, .offset = 0, .drawn_below_top = 0, .builds = 1},
      // A stuck header never reaches a place above the top: every round moves the
      // viewport again, and the paint stops after its fourth build.
      {.key = "head", .margin = -50, .offset = 150, .drawn_below_top = 0, .builds = 4},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " margin " + std::to_string(c.margin));
    testing::Window w(scroll_rows_view);
    w.frame(0.016);
    runtime::Tx tx;
    tx.scroll_to_key({.key = c.key, .y = c.margin, .to_element = true});
    // A commit as the frame's input pass runs one: the transaction's request becomes
    // pending before it, and here no request step of the frame follows.
    w.rt.services.scroll->sticky_layout(w.rt, tx);
    w.rt.run_commit(0, tx);
    ASSERT_EQ(w.driver.state.pending_scroll.requests.size(), 1u);
    ASSERT_EQ(w.offset("vp"), 0.0);

    const std::uint64_t before = w.road.builds();
    w.rt.services.paint->paint(w.rt, false, 0.0);
    EXPECT_EQ(w.road.builds() - before, c.builds);
    EXPECT_DOUBLE_EQ(w.offset("vp"), c.offset);
    const auto& drawn = w.road.tables().drawn_rect;
    EXPECT_FLOAT_EQ(drawn[w.index(c.key)].y - drawn[w.index("vp")].y, c.drawn_below_top);
    EXPECT_TRUE(w.driver.state.pending_scroll.requests.empty());

    // The next frame has nothing pending: it draws once and leaves the viewport.
    const std::uint64_t settled = w.road.builds();
    w.frame(0.016);
    EXPECT_EQ(w.road.builds() - settled, 1u);
    EXPECT_DOUBLE_EQ(w.offset("vp"), c.offset);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
