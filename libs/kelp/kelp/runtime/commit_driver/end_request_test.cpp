// A handler's end request sends the viewports that stick to their ends back to them: a
// log the user scrolled up glides down to its last row and follows its end again, its
// rows given as children or built by a row builder. An instant commit asks nothing of
// their motion, and the log stays where the user left it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::NoState;
using paint::testing::Window;

bool rows_from_builder = false;  // the log's rows come from a row builder
bool press_is_instant = false;  // the press asks for an instant commit

el::El log_line(std::uint64_t i) { return el::El().key("l" + std::to_string(i)).height(20); }

// A "jump" button 20 points tall, then a log 100 points tall of 60 lines 20 points tall.
el::El log_view(el::StateRef) {
  el::El lines = el::El::column().key("lines");
  if (rows_from_builder) {
    lines = std::move(lines)
                .virtual_rows([](const NoState&, std::uint64_t i) { return "l" + std::to_string(i); },
                              [](const NoState&, std::uint64_t i) { return log_line(i); }, 60, 20)
                .growth({});
  } else {
    for (std::uint64_t i = 0; i < 60; ++i) lines = std::move(lines).child(log_line(i));
  }
  el::El jump = el::El().key("jump").size(80, 20).on_press([](NoState&, el::Tx& tx) {
    tx.end_request = true;
    if (press_is_instant) tx.instant();
    tx.request_commit();
  });
  return el::El::column().key("app").size(320, 200).child(std::move(jump)).child(
      el::El::column().key("log").scroll(el::ScrollKind::StickToEnd).height(100).child(std::move(lines)));
}

// The drawn top of line `key` below the log's top; none when it is not built.
std::optional<float> line_top(const Window& w, const std::string& key) {
  const auto n = std::ranges::find_if(w.rt.nodes, [&](const commit::FlatNode& f) { return f.key == key; });
  if (n == w.rt.nodes.end()) return std::nullopt;
  const auto i = static_cast<std::uint32_t>(n - w.rt.nodes.begin());
  return w.road.tables().drawn_rect[i].y - w.road.tables().drawn_rect[w.index("log")].y;
}

TEST(EndRequest, AnEndRequestSendsALogTheUserScrolledUpBackToItsEnd) {
  struct Case {
    const char* name;
    bool rows_from_builder, press_is_instant;
    double offset;  // where the log rests
    const char* line;  // the line drawn at the log's top then
  };
  const Case cases[] = {{"lines as children", false, false, 1100, "l55"},
                        {"lines from a row builder", true, false, 1100, "l55"},
                        {"an instant commit", false, true, 0, "l0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows_from_builder = c.rows_from_builder;
    press_is_instant = c.press_is_instant;
    Window w(log_view);
    w.frame(0.1);
    w.frame(0.1);
    ASSERT_EQ(w.offset("log"), 1100) << "the log starts at its end";
    // The user scrolls to the top.
    commit::scroll_requests::ContainerScroll& log = w.driver.state.scroll_states.at(w.node("log").id);
    log.y.offset = 0;
    log.pinned = false;
    w.commit_next_frame();
    w.frame(0.1);
    pointer::motion(w.rt, true, 40, 10);
    pointer::button(w.rt, 40, 10);
    pointer::button_release(w.rt, 40, 10);
    for (int i = 0; i < 60; ++i) w.frame(1.0 / 60);
    EXPECT_EQ(w.offset("log"), c.offset);
    EXPECT_EQ(line_top(w, c.line), 0.0f);
    EXPECT_EQ(w.driver.state.scroll_states.at(w.node("log").id).pinned, !c.press_is_instant) << "it follows its end";
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
