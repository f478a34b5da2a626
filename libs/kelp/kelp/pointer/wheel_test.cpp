/*
 * Checks how a wheel turn moves the scroll container under the pointer, what that does to a press
 * in progress, and which overlay moves ask for a frame. The wheel tests share a window with one
 * list and a button inside it, and read the offset straight from the scroll state the window was
 * given. The overlay test needs no scrolling and builds its own window.
 */
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/visual.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

// The list starts at offset 50 of 300, which leaves room to scroll both ways.
struct ScrollWindow {
  TestWindow w;
  std::shared_ptr<commit::scroll_requests::ContainerScroll> state =
      std::make_shared<commit::scroll_requests::ContainerScroll>();

  ScrollWindow(el::ScrollKind kind, bool button_drags) {
    el::Handlers button;
    button.on_press = w.logs("press");
    if (button_drags) button.on_drag = decltype(button.on_drag)([](const el::HandlerStates&, el::DragRecord&, el::Tx&) {});
    w.install({{.key = "list", .parent = std::nullopt, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false},
               {.key = "list/button", .parent = 0, .rect = {10, 10, 100, 50}, .handlers = std::move(button)}});
    el::visual_mut(w.state().nodes[0].visual).scroll_kind = kind;
    // Paint records the list as a scroll region beneath the button's hit region.
    w.state().input.painted.scroll_regions.push_back({.rect = {0, 0, 200, 200}, .id = w.state().nodes[0].id});
    state->y = {.offset = 50, .max = 300, .velocity = std::nullopt, .target = std::nullopt};
    // Returns the same state whatever the id. The lambda holds its own shared pointer, so the
    // state lives as long as the callback does.
    w.state().key_state.scroll_state = [s = state](commit::NodeId) { return s.get(); };
  }
};

// A positive delta scrolls towards the start: the offset becomes 50 minus the delta, held within 0
// to 300. So 80 would give -30 and stops at 0. Pinning needs a StickToEnd list within half a point
// of the end: 299.6 pins, 299.0 does not, and a Plain list at exactly 300 does not either.
TEST(Wheel, ClampsAndMarksTheEnd) {
  struct Case {
    const char* name;
    el::ScrollKind kind;
    float delta;
    double want_offset;
    bool want_pinned;
  } cases[] = {
      {"up past the start stops at 0", el::ScrollKind::Plain, 80.0f, 0.0, false},
      {"down by a line", el::ScrollKind::Plain, -40.0f, 90.0, false},
      {"within half a point of the end sticks", el::ScrollKind::StickToEnd, -249.6f, 299.6, true},
      {"short of that does not", el::ScrollKind::StickToEnd, -249.0f, 299.0, false},
      {"past the end stops at the end", el::ScrollKind::Plain, -500.0f, 300.0, false},
  };
  for (const Case& c : cases) {
    ScrollWindow s(c.kind, false);
    pointer::wheel_at(s.w.state(), 150, 150, c.delta);
    // Near rather than equal, since a float delta such as 249.6 is not exact once widened to
    // double.
    EXPECT_NEAR(s.state->y.offset, c.want_offset, 1e-4) << c.name;
    EXPECT_EQ(s.state->pinned, c.want_pinned) << c.name;
    EXPECT_EQ(s.w.take_traces().size(), 1u) << c.name;
  }
}

// The wheel moves the list beneath a held button. A plain press is dropped, so its release logs
// nothing; a button with a drag handler keeps its press. That drag handler is empty and adds
// nothing to the log.
TEST(Wheel, ScrollingUnderAPressCancelsThePressButNotADrag) {
  for (const bool drags : {false, true}) {
    ScrollWindow s(el::ScrollKind::Plain, drags);
    pointer::motion(s.w.state(), true, 20, 20);
    pointer::button(s.w.state(), 20, 20);
    pointer::wheel_at(s.w.state(), 20, 20, -30.0f);
    pointer::button_release(s.w.state(), 20, 20);
    s.w.drain();
    EXPECT_EQ(s.w.take_log(), drags ? std::vector<std::string>{"press"} : std::vector<std::string>{}) << drags;
  }
}

}  // namespace
}  // namespace kelp::input

namespace kelp::input {
namespace {

// The steps run on one window, so each answer depends on where the step before left the pointer.
// Only the pill has a hover style; crossing its edge either way needs a frame, while moving within
// it or onto the plain node changes nothing visible.
TEST(OverlayMotion, OnlyVisibleChangesNeedAFrame) {
  testing::TestWindow w;
  w.install({{.key = "pill", .parent = std::nullopt, .rect = {0, 0, 100, 40}, .handlers = {}, .region = false},
             {.key = "plain", .parent = std::nullopt, .rect = {200, 0, 300, 40}, .handlers = {}, .region = false}});
  el::HoverStyle look;
  look.hover_amount = 0.1f;
  el::visual_mut(w.state().nodes[0].visual).hover_style = el::Rc<el::HoverStyle>::make(look);
  struct Step {
    const char* name;
    float x;
    bool want;
  } steps[] = {
      {"entering the pill", 50, true}, {"within the pill", 60, false}, {"the same point", 60, false},
      {"leaving it", 150, true},       {"over a plain node", 250, false},
  };
  for (const Step& s : steps) EXPECT_EQ(pointer::moved_needs_frame(w.state(), s.x, 20), s.want) << s.name;
}

}  // namespace
}  // namespace kelp::input
