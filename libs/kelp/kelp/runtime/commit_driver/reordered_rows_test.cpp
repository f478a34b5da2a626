// A virtual list whose rows a press reorders keeps the row the user was looking at at
// the top of its viewport: the list's offset follows that row. The same reorder arriving without a
// handler (the state changed on its own) leaves the offset where it was, and the row
// now at that place is shown there.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::NoState;
using paint::testing::Window;

std::vector<std::string> row_order;

void swap_rows() { std::swap(row_order[9], row_order[10]); }

// A "sort" button 20 points tall, then a viewport 150 points tall over a list of rows
// 20 points tall, keyed as `row_order` says.
el::El sortable_view(el::StateRef) {
  el::El rows = el::El::column()
                    .key("rows")
                    .virtual_rows([](const NoState&, std::uint64_t i) { return row_order[i]; },
                                  [](const NoState&, std::uint64_t) { return el::El().height(20); }, row_order.size(), 20)
                    .growth({});
  el::El sort = el::El().key("sort").size(80, 20).on_press([](NoState&, el::Tx& tx) {
    swap_rows();
    tx.request_commit();
  });
  return el::El::column().key("app").size(320, 200).child(std::move(sort)).child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(150).child(std::move(rows)));
}

// The key of the row drawn at the top of the viewport.
std::optional<std::string> top_row(const Window& w) {
  const float top = w.road.tables().drawn_rect[w.index("vp")].y;
  for (const std::string& key : row_order) {
    const auto row = std::ranges::find_if(w.rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
    if (row == w.rt.nodes.end()) continue;
    const auto i = static_cast<std::uint32_t>(row - w.rt.nodes.begin());
    if (std::fabs(w.road.tables().drawn_rect[i].y - top) < 0.5f) return key;
  }
  return std::nullopt;
}

TEST(ReorderedRows, APressThatReordersTheRowsKeepsTheTopRowInPlace) {
  struct Case {
    const char* name;
    bool pressed;  // else the rows change without a handler
    double offset;
    const char* top;
  };
  for (const Case& c : {Case{"reordered by a press", true, 180, "r10"},
                        Case{"reordered without a handler", false, 200, "r9"}}) {
    SCOPED_TRACE(c.name);
    row_order.clear();
    for (int i = 0; i < 100; ++i) row_order.push_back("r" + std::to_string(i));
    Window w(sortable_view);
    w.frame(0.1);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 200;
    w.commit_next_frame();
    w.frame(0.1);
    ASSERT_EQ(top_row(w), "r10");
    if (c.pressed) {
      pointer::motion(w.rt, true, 40, 10);
      pointer::button(w.rt, 40, 10);
      pointer::button_release(w.rt, 40, 10);
    } else {
      swap_rows();
      w.commit_next_frame();
    }
    w.frame(0.1);
    ASSERT_EQ(row_order[9], "r10") << "the rows were reordered";
    EXPECT_EQ(w.offset("vp"), c.offset);
    // Once the two rows have travelled to their new places:
    for (int i = 0; i < 20; ++i) w.frame(0.1);
    EXPECT_EQ(w.offset("vp"), c.offset);
    EXPECT_EQ(top_row(w), c.top);
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
