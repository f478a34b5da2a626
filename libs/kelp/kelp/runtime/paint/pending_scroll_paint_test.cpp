// A key the frame keeps in place becomes a pending request before the commit, with
// the place where the last paint drew its element; while the commit's change moves
// the element (rows go in above it), each paint that follows draws, moves the
// container by how far the element was drawn from its place, and draws again, so that
// every frame shows the element where it was. The request stays pending.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

// A 100-point viewport over a 20-point header stuck to its top, `inserted` new rows
// and twenty rows of 20 points.
el::El scroll_rows_view(int inserted) {
  el::El head = el::El().key("head").height(20);
  head.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
  el::El rows = el::El::column().key("rows").child(std::move(head));
  for (int i = 0; i < inserted; ++i) rows = std::move(rows).child(el::El().key("n" + std::to_string(i)).height(20));
  for (int i = 0; i < 20; ++i) rows = std::move(rows).child(el::El().key("r" + std::to_string(i)).height(20));
  return el::El::column().key("app").child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(rows)));
}

struct PendingCase {
  const char* key;
  const char* watched;    // the row whose place below the viewport's top is watched
  float drawn_below_top;  // where every frame draws it after the rows went in
  double offset;          // the viewport's offset once the rows are in
  std::size_t pending;    // requests pending afterwards
};

TEST(PendingScrollPaint, AKeptElementStaysWhereItWasDrawnWhileRowsGoInAboveIt) {
  const PendingCase cases[] = {
      // r7 was drawn 60 below the top; two rows of 20 go in above it.
      {.key = "r7", .watched = "r7", .drawn_below_top = 60, .offset = 140, .pending = 1},
      // The stuck header stays at the top: the rows push the content under it down.
      {.key = "head", .watched = "head", .drawn_below_top = 0, .offset = 100, .pending = 1},
      // A key that names nothing keeps nothing: r7 ends 40 further down.
      {.key = "gone", .watched = "r7", .drawn_below_top = 100, .offset = 100, .pending = 0},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.key);
    auto inserted = std::make_shared<int>(0);
    testing::Window w([inserted](el::StateRef) { return scroll_rows_view(*inserted); });
    w.frame(0.016);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 100;
    w.frame(0.016);
    w.frame(0.016);
    const auto drawn_below_top = [&] {
      const auto& drawn = w.road.tables().drawn_rect;
      return drawn[w.index(c.watched)].y - drawn[w.index("vp")].y;
    };
    ASSERT_FLOAT_EQ(drawn_below_top(), c.key == std::string("gone") ? 60 : c.drawn_below_top);
    runtime::Tx tx;
    tx.keep_in_place.push_back(c.key);
    *inserted = 2;
    w.rt.needs_commit = true;
    // A commit as the frame's input pass runs one: the key becomes pending before it.
    w.rt.services.scroll->capture_anchors(w.rt, tx);
    w.rt.run_commit(0, tx);
    w.rt.services.scroll->process_requests(w.rt);
    ASSERT_EQ(w.driver.state.pending_scroll.requests.size(), c.pending);
    ASSERT_EQ(w.offset("vp"), 100.0);
    // Each paint that finds the kept element away from its place moves the viewport
    // and draws again, so no frame shows it elsewhere while the rows move in.
    std::uint64_t rebuilt = 0;
    for (int k = 0; k < 60; ++k) {
      const std::uint64_t before = w.road.builds();
      w.frame(0.016);
      rebuilt += w.road.builds() - before - 1;
      if (c.pending) {
        EXPECT_NEAR(drawn_below_top(), c.drawn_below_top, 1.0f / 64) << k;
      }
    }
    EXPECT_FLOAT_EQ(drawn_below_top(), c.drawn_below_top);
    EXPECT_DOUBLE_EQ(w.offset("vp"), c.offset);
    EXPECT_EQ(rebuilt > 0, c.offset != 100);
    EXPECT_EQ(w.driver.state.pending_scroll.requests.size(), c.pending);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
