/*
 * Drives mouse presses through a TestWindow and checks what they lead to: handler calls, the click
 * count, focus, drag-outs and titlebar requests. Each test installs a small tree, sets the runtime
 * clock by hand and calls the pointer functions in the order a real pointer would. Handler calls
 * are only queued by these functions, so a test drains the window before it reads the log.
 * Outcomes held in the pointer state, such as the press record or a titlebar request, are read
 * directly.
 */
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::NodeSpec;
using testing::TestWindow;

// The usual press point (50, 30) lies 40 from the left edge and 20 from the top, so moves by the
// slop or the drag-out distance stay inside the button. Only a point such as (200, 30) leaves it.
constexpr commit::Rect kPressButton{.x0 = 10, .y0 = 10, .x1 = 110, .y1 = 60};

// Both handlers write to the window's one log, so a test sees their order as well as their number.
el::Handlers clickable(const TestWindow& w) {
  el::Handlers h;
  h.on_press = w.logs("press");
  h.on_double_press = w.logs("double");
  return h;
}

// The clock is set once, before the move, so press and release share the same time and the click
// is never a slow one. The calls it queues stay undelivered until the caller drains.
void click(TestWindow& w, double at, el::Point p) {
  w.state().clock = at;
  pointer::motion(w.state(), true, p.x, p.y);
  pointer::button(w.state(), p.x, p.y);
  pointer::button_release(w.state(), p.x, p.y);
}

// Both limits are inclusive: 0.5 s and 4 points still pair. Each axis is judged by itself, since a
// second click at (54, 34) is about 5.66 away in a straight line and still counts. The second
// click of a pair logs its ordinary press first and then the double press.
TEST(DoublePress, IntervalAndDistanceOnEachAxis) {
  struct Case {
    const char* name;
    double gap;
    float dx, dy;
    std::vector<std::string> want;
  } cases[] = {
      {"at the interval and the slop", 0.5, 4.0f, 4.0f, {"press", "press", "double"}},
      {"beyond the interval", 0.51, 4.0f, 4.0f, {"press", "press"}},
      {"beyond the slop across", 0.5, 4.01f, 0.0f, {"press", "press"}},
      {"beyond the slop down", 0.5, 0.0f, 4.01f, {"press", "press"}},
      {"back by the slop", 0.2, -4.0f, -4.0f, {"press", "press", "double"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "b", .parent = std::nullopt, .rect = kPressButton, .handlers = clickable(w)}});
    click(w, 1.0, {50, 30});
    click(w, 1.0 + c.gap, {50 + c.dx, 30 + c.dy});
    w.drain();
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

// A first press held too long, or one that travelled, must not become the first half of a double
// press. With a hold of 0.1 the next click comes at 1.2 and pairs; with 0.6 it comes at 1.7, only
// 0.1 s after the release but 0.7 s after the press, and does not.
TEST(DoublePress, SlowReleaseOrMovedPressCompletesNone) {
  struct Case {
    const char* name;
    double hold;   // seconds between the first press and its release
    float travel;  // how far the first press moved before its release
    bool third_counts_one;
  } cases[] = {
      {"quick and still", 0.1, 0.0f, false},
      {"released too late", 0.6, 0.0f, false},
      {"moved beyond the slop", 0.1, 4.5f, true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.install({{.key = "b", .parent = std::nullopt, .rect = kPressButton, .handlers = clickable(w)}});
    w.state().clock = 1.0;
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    pointer::motion(w.state(), true, 50 + c.travel, 30);
    // The pointer comes back to the press point before the release, so only the memory of having
    // travelled 4.5 points can spoil the pair, not the place of the release.
    pointer::motion(w.state(), true, 50, 30);
    w.state().clock = 1.0 + c.hold;
    pointer::button_release(w.state(), 50, 30);
    // Has to be read before the next click, which brings a press and release of its own.
    const bool remembered = w.state().input.pointer.last_press.has_value();
    click(w, 1.0 + c.hold + 0.1, {50, 30});
    w.drain();
    const std::vector<std::string> log = w.take_log();
    // A double press is logged after its own press, so a completed pair leaves it as the last
    // entry.
    const bool doubled = !log.empty() && log.back() == "double";
    EXPECT_EQ(remembered, c.hold <= 0.5 && c.travel == 0.0f) << c.name;
    EXPECT_EQ(doubled, c.hold <= 0.5 && c.travel == 0.0f) << c.name;
    if (c.third_counts_one) {
      // The click just made counted as the first of a new pair, so this press at the same time and
      // place is the second and carries a count of 2.
      pointer::button(w.state(), 50, 30);
      EXPECT_EQ(w.state().input.pointer.press->click_count, 2) << c.name << ": the tracker restarted at the moved press";
    }
  }
}

// The two thresholds measure differently. The slop is per axis, more than 4 either way, while the
// drag-out takes the straight-line distance, more than 8: (5.6, 5.6) is about 7.92 and stays a
// press, (5.7, 5.7) is about 8.06 and becomes a drag-out.
TEST(PressThresholds, SlopAndDragOut) {
  struct Case {
    const char* name;
    float dx, dy;
    bool beyond_slop;
    bool drag_out;
  } cases[] = {
      {"exactly the slop", 4.0f, 0.0f, false, false},
      {"past the slop across", 4.01f, 0.0f, true, false},
      {"past the slop down", 0.0f, 4.01f, true, false},
      {"exactly the drag-out distance", 8.0f, 0.0f, true, false},
      {"past the drag-out distance", 8.01f, 0.0f, true, true},
      {"diagonal within the distance", 5.6f, 5.6f, true, false},
      {"diagonal past the distance", 5.7f, 5.7f, true, true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers h = clickable(w);
    h.drag_out = decltype(h.drag_out)([](const el::HandlerStates&) {
      return std::make_shared<const el::DragPayload>(el::DragPayload{.items = {"/tmp/a.txt"}});
    });
    h.on_drag_start = w.logs("drag-start");
    w.install({{.key = "b", .parent = std::nullopt, .rect = kPressButton, .handlers = std::move(h)}});
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    pointer::motion(w.state(), true, 50 + c.dx, 30 + c.dy);
    const window_state::PointerState& ptr = w.state().input.pointer;
    EXPECT_EQ(ptr.pending_drag_out.has_value(), c.drag_out) << c.name;
    // The slop flag is checked only while the press lasts, because a drag-out ends the press
    // record.
    if (!c.drag_out) {
      EXPECT_EQ(ptr.moved_beyond_slop, c.beyond_slop) << c.name;
    }
    EXPECT_EQ(ptr.press.has_value(), !c.drag_out) << c.name << ": the window host owns a drag-out";
    w.drain();
    // The drag-start handler goes with the drag-out, not with the slop: rows that pass 4 points
    // but not 8 log nothing. No row releases the button, so no press is expected either.
    EXPECT_EQ(w.take_log(), c.drag_out ? std::vector<std::string>{"drag-start"} : std::vector<std::string>{}) << c.name;
  }
}

// The move to 70 is 20 points from the press, well past the drag-out distance, but a payload
// without items starts nothing. The press therefore survives the travel, and the release at 52,
// back inside the button, still logs it.
TEST(PressThresholds, EmptyDragOutDataLeavesAnOrdinaryPress) {
  TestWindow w;
  el::Handlers h = clickable(w);
  h.drag_out = decltype(h.drag_out)(
      [](const el::HandlerStates&) { return std::make_shared<const el::DragPayload>(); });
  w.install({{.key = "b", .parent = std::nullopt, .rect = kPressButton, .handlers = std::move(h)}});
  pointer::motion(w.state(), true, 50, 30);
  pointer::button(w.state(), 50, 30);
  pointer::motion(w.state(), true, 70, 30);
  pointer::motion(w.state(), true, 52, 30);
  pointer::button_release(w.state(), 52, 30);
  w.drain();
  EXPECT_FALSE(w.state().input.pointer.pending_drag_out.has_value());
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"press"});
}

// Phase 0 comes with the press, 1 with a move and 2 with the end. The drag goes on hearing moves
// outside the button, but the press handler needs a release inside, and runs after the drag's end.
// Once the drag is ended early, the later release adds neither a second end nor a press.
TEST(Press, ReleaseOutsideOrAfterEscapeQueuesNoPress) {
  struct Case {
    const char* name;
    el::Point release;
    bool escape;
    std::vector<std::string> want;
  } cases[] = {
      {"inside", {60, 30}, false, {"drag 0", "drag 1", "drag 2", "press"}},
      {"outside", {200, 30}, false, {"drag 0", "drag 1", "drag 2"}},
      {"ended early", {60, 30}, true, {"drag 0", "drag 1", "drag 2 ended early"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers h = clickable(w);
    h.on_drag = decltype(h.on_drag)([log = w.log](const el::HandlerStates&, el::DragRecord& r, el::Tx&) {
      log->push_back("drag " + std::to_string(static_cast<int>(r.phase)) + (r.cancelled ? " ended early" : ""));
    });
    w.install({{.key = "b", .parent = std::nullopt, .rect = kPressButton, .handlers = std::move(h)}});
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    pointer::motion(w.state(), true, c.release.x, c.release.y);
    if (c.escape) {
      EXPECT_TRUE(pointer::end_drag(w.state())) << c.name;
    }
    pointer::button_release(w.state(), c.release.x, c.release.y);
    w.drain();
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

// Focus is settled by the button going down. No row releases it, which is why the field's own
// press handler never shows in the log. The point (300, 200) lies outside both nodes, so under a
// modal it is an outside press: with the flag it dismisses and clears the focus, without it the
// focus stays where it was.
TEST(Press, FocusBlurAndOutsideModal) {
  struct Case {
    const char* name;
    el::Point at;
    bool modal;
    el::DismissFlag flag;
    std::optional<std::string> focused_after;
    std::vector<std::string> want;
  } cases[] = {
      {"focusable control", {50, 30}, false, el::DismissFlag::Off, "root/field", {}},
      {"empty space blurs", {300, 200}, false, el::DismissFlag::Off, std::nullopt, {}},
      {"outside a modal that asks", {300, 200}, true, el::DismissFlag::OutsidePress, std::nullopt, {"dismiss"}},
      {"outside a modal that does not", {300, 200}, true, el::DismissFlag::Off, "root/other", {}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    el::Handlers root;
    root.on_dismiss = el::DismissHandler{.fn = w.logs("dismiss"), .dismiss_flag = c.flag};
    el::Handlers field = clickable(w);
    w.install({{.key = "root", .parent = std::nullopt, .rect = {0, 0, 120, 70}, .handlers = std::move(root)},
               {.key = "root/field", .parent = 0, .rect = kPressButton, .handlers = std::move(field)}});
    auto control = el::ControlRecord{};
    control.focusable = 1;
    w.state().nodes[1].interaction = el::Rc<el::ControlRecord>::make(std::move(control));
    // This key belongs to neither node, so focus that was kept, cleared or moved to the field
    // gives three different results.
    w.state().focused_key = "root/other";
    // One entry for each of the two nodes installed above.
    if (c.modal) w.state().input.modal = std::vector<std::uint8_t>{1, 1};
    pointer::motion(w.state(), true, c.at.x, c.at.y);
    pointer::button(w.state(), c.at.x, c.at.y);
    w.drain();
    EXPECT_EQ(w.state().focused_key, c.focused_after) << c.name;
    EXPECT_EQ(w.take_log(), c.want) << c.name;
  }
}

// Titlebar presses pair by the same 0.5 s and 4 points as double presses, but on button-down
// alone: nothing is released between them here. The first of a pair asks to move the window, the
// second to toggle maximize.
TEST(Press, TitlebarBandAndDragRegion) {
  TestWindow w;
  w.install({{.key = "bar", .parent = std::nullopt, .rect = {0, 0, 400, 30}, .handlers = {}}});
  w.state().nodes[0].pointer_target = true;
  window_state::PointerState& ptr = w.state().input.pointer;
  w.state().clock = 1.0;
  pointer::button(w.state(), 100, 10);
  EXPECT_EQ(ptr.titlebar_request, window_state::TitlebarRequest::start_move);
  w.state().clock = 1.3;
  pointer::button(w.state(), 102, 12);
  EXPECT_EQ(ptr.titlebar_request, window_state::TitlebarRequest::toggle_maximize);
  // Presses go in pairs: a third quick press starts a new pair, the fourth completes it.
  w.state().clock = 1.4;
  pointer::button(w.state(), 102, 12);
  EXPECT_EQ(ptr.titlebar_request, window_state::TitlebarRequest::start_move);
  w.state().clock = 1.5;
  // Exactly 4 points from the previous press on both axes, so it still completes the pair.
  pointer::button(w.state(), 106, 16);
  EXPECT_EQ(ptr.titlebar_request, window_state::TitlebarRequest::toggle_maximize);
  // A second press 4.01 points away across starts a pair of its own.
  w.state().clock = 3.0;
  // This comes 1.5 s after the last press, too late to pair with it, so it is the first of a new
  // pair.
  pointer::button(w.state(), 100, 10);
  w.state().clock = 3.1;
  pointer::button(w.state(), 104.01f, 10);
  EXPECT_EQ(ptr.titlebar_request, window_state::TitlebarRequest::start_move);

  // With no nodes at all, only the band height of 20 makes y = 10 part of the titlebar. Unlike the
  // drag region above, the band asks for no move on a first press.
  TestWindow band;
  band.install({});
  band.state().input.pointer.titlebar_band_height = 20;
  window_state::PointerState& b = band.state().input.pointer;
  band.state().clock = 1.0;
  pointer::button(band.state(), 100, 10);
  EXPECT_EQ(b.titlebar_request, window_state::TitlebarRequest::none) << "a first press in the band asks nothing";
  band.state().clock = 1.4;
  pointer::button(band.state(), 100, 10);
  EXPECT_EQ(b.titlebar_request, window_state::TitlebarRequest::toggle_maximize);
}

// A press on an element that takes no focus gives it to the nearest ancestor
// that takes it: a focusable control, or a text field open for editing. A
// field that is not (nothing edits its text) takes nothing, and the focus
// held elsewhere is cleared as on a press on empty space.
TEST(Press, FocusGoesToTheNearestAncestorThatTakesIt) {
  enum class Box : std::uint8_t { focusable, editing, not_editing };
  struct Case {
    const char* name;
    Box box;
    std::optional<std::string> focused_after;
  } cases[] = {
      {"a focusable ancestor", Box::focusable, "root/box"},
      {"an ancestor field open for editing", Box::editing, "root/box"},
      {"an ancestor field nothing edits", Box::not_editing, std::nullopt},
  };
  for (const Case& c : cases) {
    TestWindow w;
    // The icon is the pressed element. It has press handlers but neither a control record nor an
    // edit field, so the search for focus has to go up to the box.
    w.install({{.key = "root", .parent = std::nullopt, .rect = {0, 0, 400, 300}, .handlers = {}, .region = false},
               {.key = "root/box", .parent = 0, .rect = {10, 10, 210, 110}, .handlers = {}, .region = false},
               {.key = "root/box/icon", .parent = 1, .rect = kPressButton, .handlers = clickable(w)}});
    commit::FlatNode& box = w.state().nodes[1];
    if (c.box == Box::focusable) {
      el::ControlRecord control;
      control.focusable = 1;
      box.interaction = el::Rc<el::ControlRecord>::make(std::move(control));
    } else {
      el::EditField field;
      // The binding is the only difference between the two field rows: without it the field counts
      // as not open for editing.
      if (c.box == Box::editing) {
        field.field_callbacks.binding = el::EditBinding([](const el::HandlerStates&) -> el::EditState& {
          // Static because the binding returns a reference, which has to outlive the call.
          static el::EditState edited;
          return edited;
        });
      }
      box.edit = el::Rc<el::EditField>::make(std::move(field));
    }
    w.state().focused_key = "root/other";
    pointer::motion(w.state(), true, 50, 30);
    pointer::button(w.state(), 50, 30);
    w.drain();
    EXPECT_EQ(w.state().focused_key, c.focused_after) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
