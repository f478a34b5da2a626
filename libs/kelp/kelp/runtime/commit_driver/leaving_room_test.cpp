// Rows on their way out of a scroll viewport are still drawn while they fade, but its
// room to scroll is already that of the rows that stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

namespace testing = kelp::runtime::paint::testing;

int shown_rows = 10;

// app > viewport "vp" (100 tall, last in the tree, sticking to its end) > rows 50 tall.
el::El leaving_rows_view(el::StateRef) {
  el::El vp = el::El::column().key("vp").size(100, 100).scroll(el::ScrollKind::StickToEnd);
  for (int i = 0; i < shown_rows; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(100, 50));
  return el::El::column().key("app").size(320, 200).child(std::move(vp));
}

// The rows in the window's list: those shown and those still leaving.
std::size_t listed_rows(const testing::Window& w) {
  return static_cast<std::size_t>(
      std::ranges::count_if(w.rt.nodes, [](const commit::FlatNode& n) { return n.key && n.key->starts_with('r'); }));
}

TEST(LeavingRoom, RowsThatLeaveNoLongerWidenTheViewportsRoom) {
  shown_rows = 10;
  testing::Window w(leaving_rows_view);
  w.frame(0.25);
  const auto state = [&]() -> const commit::ScrollState& { return w.driver.state.scroll_states.at(w.node("vp").id); };
  ASSERT_EQ(state().y.max, 400.0);  // ten rows of 50 in a viewport of 100
  ASSERT_EQ(state().y.offset, 400.0);

  // The last two rows were in view: they fade out; the two above them were not.
  shown_rows = 6;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  ASSERT_EQ(listed_rows(w), 8u) << "the rows that were seen leave as ghosts";
  EXPECT_EQ(state().y.max, 200.0);
  EXPECT_LE(state().y.offset, 200.0);
  for (int i = 0; i < 200; ++i) w.frame(1.0 / 60);  // past their exit
  EXPECT_EQ(listed_rows(w), 6u);
  EXPECT_EQ(state().y.max, 200.0);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
