// Scroll anchoring in a real window on a private X server (Xvfb), driven through
// XTest: the wheel scrolls a list down, a click on a button makes the rows above the
// window grow, and the row that was at the top of the list stays where it was drawn
// when the list anchors its content; a list that does not anchor lets it be pushed down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// app: a button "grow" (8..38 down) above a list (46..146) of 20 rows of 40 points;
// once the button was pressed the first three rows are 80 points high.
el::El growing_rows_view(el::StateRef state, bool anchoring) {
  const bool grown = !state.as<TestState>().heard.empty();
  el::El rows = el::El::column().key("rows");
  for (int i = 0; i < 20; ++i) {
    rows = std::move(rows).child(el::El::column()
                                     .key("row" + std::to_string(i))
                                     .size(160, grown && i < 3 ? 80 : 40)
                                     .background({0.2f, 0.02f * static_cast<float>(i), 0.6f, 1}));
  }
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(el::El()
                 .key("grow")
                 .label("Grow")
                 .size(100, 30)
                 .background({0.2f, 0.4f, 0.8f, 1})
                 .on_press([](TestState& s, el::Tx&) { s.heard.push_back("grow"); }))
      .child(el::El::column()
                 .key("list")
                 .size(180, 100)
                 .scroll(el::ScrollKind::Plain)
                 .scroll_anchoring(anchoring)
                 .child(std::move(rows)));
}

WindowSpec anchoring_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo anchoring";
  spec.size = Points{220, 170};
  spec.min_size = Points{100, 80};
  return spec;
}

struct AnchoringWindow {
  explicit AnchoringWindow(bool anchoring)
      : run(anchoring_spec(), [anchoring](el::StateRef s) { return growing_rows_view(s, anchoring); }) {}
  WindowRun run;
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  window_state::WindowState& rt() { return run.state(); }
  void move_to(int x, int y) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input.sync();
  }
  void click(std::uint8_t button) {
    input.button(button, true);
    input.button(button, false);
    input.sync();
  }
  std::optional<double> list_offset() {
    for (const commit::FlatNode& n : rt().nodes) {
      if (n.key_path.ends_with("list") && rt().key_state.scroll_state) {
        const auto* s = rt().key_state.scroll_state(n.id);
        if (s) return s->y.offset;
      }
    }
    return std::nullopt;
  }
  // Where the last paint drew the row's top, in window points.
  std::optional<float> drawn_top(std::string_view key) {
    const window_state::PaintedInput& painted = rt().input.painted;
    for (const commit::FlatNode& n : rt().nodes) {
      if (!n.key_path.ends_with(key)) continue;
      const auto at = painted.index.find(n.id);
      if (at == painted.index.end() || at->second >= painted.visual.size()) return std::nullopt;
      return painted.visual[at->second].y;
    }
    return std::nullopt;
  }
};

TEST(WindowAnchoring, RowsGrowingAboveLeaveTheTopRowWhereItWasDrawn) {
  struct Case {
    const char* name;
    bool anchoring;
    float moved_by;  // how far the top row moves down when the rows above grow
  };
  const std::vector<Case> cases{
      {"an anchoring list keeps its top row in place", true, 0},
      {"a list that does not anchor lets the rows above push it down", false, 120},
  };
  for (const Case& c : cases) {
    AnchoringWindow w(c.anchoring);
    ASSERT_TRUE(w.ready()) << w.run.failure();
    w.move_to(60, 90);  // over the list
    ASSERT_TRUE(w.run.until([&] { return w.rt().input.pointer.pos.y == 90.0f; })) << c.name;
    for (int notch = 0; notch < 4; ++notch) w.click(5);  // four notches down: 160 points
    ASSERT_TRUE(w.run.until([&] { return w.list_offset() == std::optional<double>(160.0); })) << c.name;
    // row4 (160..200 in the list) is at the list's top once drawn there.
    ASSERT_TRUE(w.run.until([&] { return w.drawn_top("row4") == std::optional<float>(46.0f); })) << c.name;
    w.move_to(50, 20);  // over the button
    ASSERT_TRUE(w.run.until([&] { return w.rt().input.pointer.pos.y == 20.0f; })) << c.name;
    w.click(1);
    ASSERT_TRUE(w.run.until([&] { return !w.rt().state_ref().as<TestState>().heard.empty(); })) << c.name;
    // The three rows above grew by 40 each (row1 was drawn at 46 + 40 - 160 before);
    // once a frame shows them, row4's place says whether the list kept it.
    ASSERT_TRUE(w.run.until([&] {
      const std::optional<float> row1 = w.drawn_top("row1");
      return row1 && *row1 != -74.0f && w.run.host()->idle();
    })) << c.name;
    EXPECT_EQ(w.drawn_top("row4"), std::optional<float>(46.0f + c.moved_by)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
