// A virtual list scrolled step by step moves its window of built rows: rows leave at the
// top, rows enter at the bottom and the spacer above the window grows. A row that stays
// built keeps its place in the list (the spacer stands for exactly the rows it replaced)
// and so keeps its motion position: it is drawn where the scroll puts it, with no slide.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::NoState;
using paint::testing::Window;

// A viewport 150 points tall over 200 rows 20 points tall.
el::El window_rows_view(el::StateRef) {
  el::El rows = el::El::column()
                    .key("rows")
                    .virtual_rows([](const NoState&, std::uint64_t i) { return "r" + std::to_string(i); },
                                  [](const NoState&, std::uint64_t) { return el::El().height(20); }, 200, 20)
                    .growth({});
  return el::El::column().key("app").size(320, 200).child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(150).child(std::move(rows)));
}

struct ShownRow {
  float frame_y;  // its place in the list
  float drawn_y;  // where the paint drew it, below the viewport's top
};

// The built rows by key.
std::map<std::string, ShownRow> rows_in_window(const Window& w) {
  std::map<std::string, ShownRow> out;
  const float top = w.road.tables().drawn_rect[w.index("vp")].y;
  const std::uint32_t stack = w.index("rows");
  for (std::uint32_t i = 0; i < w.rt.nodes.size(); ++i) {
    const commit::FlatNode& n = w.rt.nodes[i];
    if (n.parent != stack || !n.key) continue;
    out[std::string(*n.key)] = {n.frame.y, w.road.tables().drawn_rect[i].y - top};
  }
  return out;
}

TEST(MovingWindowRows, RowsThatStayBuiltKeepTheirPlaceAsTheWindowMoves) {
  Window w(window_rows_view);
  w.frame(0.1);
  w.frame(0.1);
  std::map<std::string, ShownRow> before = rows_in_window(w);
  float top_spacer = w.node("rows").insets.top;
  int moves = 0;
  for (double offset = 100; offset <= 1200; offset += 100) {
    SCOPED_TRACE(offset);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = offset;
    w.frame(1.0 / 60);
    const std::map<std::string, ShownRow> after = rows_in_window(w);
    int kept = 0;
    for (const auto& [key, row] : after) {
      EXPECT_EQ(row.drawn_y, row.frame_y - static_cast<float>(offset)) << key << " is drawn where the scroll puts it";
      const auto was = before.find(key);
      if (was == before.end()) continue;
      ++kept;
      EXPECT_EQ(row.frame_y, was->second.frame_y) << key << " kept its place";
    }
    EXPECT_GT(kept, 0) << "rows stay built across the step";
    const float spacer = w.node("rows").insets.top;
    if (spacer != top_spacer) ++moves;
    top_spacer = spacer;
    before = after;
  }
  EXPECT_GT(moves, 3) << "the window moved, its spacer with it";
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
