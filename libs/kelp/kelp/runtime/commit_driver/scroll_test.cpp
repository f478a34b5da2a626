// Scroll requests from a handler's transaction moving a real scroll viewport in a
// frame on virtual time, and a window-coordinate layout read following it.
#include "kelp/runtime/commit_driver/scroll.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/handler_frames.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

// app > viewport "vp" (320 x 100, scrolls vertically) > ten rows of 50: room for 400.
struct ScrollWindow : runtime::testing::HandlerFrames {
  runtime::Answer row2_seen;  // the view's last answer for row 2

  explicit ScrollWindow(el::ScrollKind kind = el::ScrollKind::Plain) {
    auto view = [this, kind](el::StateRef) {
      if (runtime::Cx* cx = runtime::Cx::current())
        row2_seen = cx->read_rect(std::string(runtime::kWindowPrefix) + "r2");
      el::El vp = el::El::column().key("vp").size(320, 100).scroll(kind);
      for (int i = 0; i < 10; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
      return el::El::column().key("app").child(std::move(vp));
    };
    start(view, runtime::app_state(0));
  }
  const commit::FlatNode& node(std::string_view key) const {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key == key) return n;
    throw std::runtime_error("no node");
  }
  const commit::ScrollState& scroll() const { return driver->state.scroll_states.at(node("vp").id); }
};

TEST(DriverScroll, PageRequestsOfAHandlerMoveTheViewportWithinItsRoom) {
  ScrollWindow w;
  w.frame();
  ASSERT_EQ(w.node("r2").rect.y0, 100.0f);  // rows keep their size inside the viewport
  w.frame([](runtime::Tx& tx) { tx.page(std::string("vp"), 1); });
  EXPECT_EQ(w.scroll().y.max, 400.0);
  EXPECT_DOUBLE_EQ(w.scroll().y.offset, 90.0);  // 0.9 of the viewport's height
  // The paint's scroll step takes the request's mark: the viewport moved this frame.
  EXPECT_TRUE(w.scroll().moving);
  EXPECT_FALSE(w.scroll().moved_by_request);
  w.frame([](runtime::Tx& tx) { tx.page(std::string("vp"), 10); });
  EXPECT_EQ(w.scroll().y.offset, 400.0);  // clamped to the room
  EXPECT_FALSE(w.scroll().pinned);        // a plain viewport does not stick
  w.frame([](runtime::Tx& tx) { tx.page(std::string("vp"), -1); });
  EXPECT_DOUBLE_EQ(w.scroll().y.offset, 310.0);
}

TEST(DriverScroll, ScrollingToAnElementLandsItUnderTheViewportTopAndReadsFollow) {
  ScrollWindow w;
  w.frame();
  ASSERT_TRUE(w.row2_seen);
  EXPECT_EQ(w.row2_seen->y, 100.0f);
  w.frame([](runtime::Tx& tx) { tx.scroll_to_key({.key = "r4", .y = 10, .to_element = true}); });
  EXPECT_EQ(w.scroll().y.offset, 190.0);  // r4's top 200, less the margin
  EXPECT_TRUE(w.scroll().moved_far);
  // The next frame answers the window read again; the changed answer runs the view.
  w.frame();
  ASSERT_TRUE(w.row2_seen);
  EXPECT_EQ(w.row2_seen->y, 100.0f - 190.0f);
}

TEST(DriverScroll, ScrollToEndPinsAStickingViewport) {
  ScrollWindow w(el::ScrollKind::StickToEnd);
  w.frame([](runtime::Tx& tx) { tx.page(std::string("vp"), -1); });
  EXPECT_EQ(w.scroll().y.offset, 310.0);  // it started pinned at its end
  EXPECT_FALSE(w.scroll().pinned);
  w.frame([](runtime::Tx& tx) { tx.scroll_to_end("vp", false); });
  EXPECT_EQ(w.scroll().y.offset, 400.0);
  EXPECT_TRUE(w.scroll().pinned);
}

TEST(DriverScroll, StatesTakeTheirRoomFromTheLaidOutContent) {
  ScrollWindow w;
  w.frame();
  commit::ScrollStates& states = w.driver->state.scroll_states;
  // The commit gives every viewport its state, at its start.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states.at(w.node("vp").id).y.offset, 0.0);
  refresh_scroll_states(w.rt->nodes, states);
  commit::ScrollState& vp = states.at(w.node("vp").id);
  EXPECT_EQ(vp.y.max, 400.0);
  EXPECT_EQ(vp.x.max, 0.0);  // it does not scroll sideways
  EXPECT_FALSE(states.contains(w.node("app").id));  // only viewports have a state
  // An offset beyond the room is clamped back into it.
  vp.y.offset = 900;
  refresh_scroll_states(w.rt->nodes, states);
  EXPECT_EQ(vp.y.offset, 400.0);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
