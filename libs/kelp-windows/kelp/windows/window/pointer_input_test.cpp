// Pointer buttons and the wheel on a real X server (Xvfb), injected through
// XTest: a wheel notch scrolls the list under the pointer, a secondary click
// on a text field opens the field's context menu, and primary clicks, drags
// and double clicks in a field place its caret and select its text; a field
// focused by a click takes composed text, unless it holds a secret; a button
// inside a panel drawn from a retained layer still takes a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/x11/window.h"
#include "kelp/render/renderer.h"
#include "kelp/text/positions.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// app: a text field (8..38 down) above a list (46..146) whose rows overflow it.
el::El input_view(el::StateRef state) {
  el::El rows = el::El::column().key("rows");
  for (int i = 0; i < 12; ++i) {
    rows = std::move(rows).child(el::El::column()
                                     .key("row" + std::to_string(i))
                                     .size(160, 30)
                                     .background({0.2f, 0.3f + 0.05f * static_cast<float>(i), 0.6f, 1}));
  }
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                 .key("field")
                 .size(180, 30)
                 .bind_edit([](TestState& s) -> el::EditState& { return s.draft; }))
      .child(el::El::column().key("list").size(180, 100).scroll(el::ScrollKind::Plain).child(std::move(rows)));
}

WindowSpec spec_of() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo input";
  spec.size = Points{220, 170};
  spec.min_size = Points{100, 80};
  return spec;
}

// A strip of cells (12..192 across, 8..68 down) that scrolls sideways.
el::El strip_view(el::StateRef) {
  el::El strip = el::El::column().key("strip").size(180, 60).scroll(el::ScrollKind::Plain, el::ScrollAxes::Horizontal);
  for (int i = 0; i < 8; ++i) {
    strip = std::move(strip).child(
        el::El::column().key("cell" + std::to_string(i)).size(60, 40).background({0.5f, 0.1f * static_cast<float>(i), 0.3f, 1}));
  }
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(strip));
}

// A panel drawn once into a retained layer (12..172 across, 8..68 down), with
// a button inside it (22..122, 18..48) that writes "pressed" into the draft.
el::El cached_panel_view(el::StateRef) {
  el::El panel = el::El::column()
                     .key("panel")
                     .size(160, 60)
                     .padding(10)
                     .background({0.9f, 0.9f, 0.8f, 1})
                     .child(el::El()
                                .key("button")
                                .label("Press")
                                .size(100, 30)
                                .background({0.2f, 0.4f, 0.8f, 1})
                                .on_press([](TestState& s, el::Tx&) { s.draft.text = "pressed"; }));
  panel.decor_mut().cache_root = true;
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(panel));
}

// A handle (12..132 across, 8..48 down) whose drags note where on the screen
// the pointer was, or "unknown".
el::El drag_view(el::StateRef) {
  el::El handle = el::El::column()
                      .key("handle")
                      .size(120, 40)
                      .background({0.3f, 0.5f, 0.7f, 1})
                      .on_drag([](TestState& s, el::DragRecord& r, el::Tx&) {
                        s.heard.push_back(r.screen_known ? std::to_string(r.screen_x) + "," + std::to_string(r.screen_y)
                                                         : "unknown");
                      });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(handle));
}

// The same handle noting each drag call's phase and displacement from the press.
el::El drag_steps_view(el::StateRef) {
  el::El handle = el::El::column()
                      .key("handle")
                      .size(120, 40)
                      .background({0.3f, 0.5f, 0.7f, 1})
                      .on_drag([](TestState& s, el::DragRecord& r, el::Tx&) {
                        s.heard.push_back(std::to_string(static_cast<int>(r.phase)) + " " +
                                          std::to_string(static_cast<int>(r.dx)) + "," +
                                          std::to_string(static_cast<int>(r.dy)));
                      });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(handle));
}

struct Fixture {
  explicit Fixture(runtime::RootView view = input_view) : run(spec_of(), std::move(view)) {}
  WindowRun run;
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  window_state::WindowState& rt() { return run.state(); }
  // Moves the pointer to a window point (the window is at scale 1).
  void move_to(int x, int y) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
  }
  void click(std::uint8_t button) {
    input.button(button, true);
    input.button(button, false);
    input.sync();
  }
  // The field's node once its layout shows `text`.
  const commit::FlatNode* field_showing(std::string_view text) {
    for (const commit::FlatNode& n : rt().nodes) {
      if (n.edit && n.text_layout && n.text_layout->text == text) return &n;
    }
    return nullptr;
  }
  // The window point `frac` of the way across the character at byte `at` of the field's text.
  std::pair<int, int> in_field(const commit::FlatNode& n, std::uint32_t at, float frac) {
    const float a = text::caret_position(*n.text_layout, at).x;
    const float b = text::caret_position(*n.text_layout, at + 1).x;
    const float x = n.rect.x0 + n.insets.left + (a + (b - a) * frac) / rt().scale;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround((n.rect.y0 + n.rect.y1) / 2))};
  }
  std::pair<std::uint32_t, std::uint32_t> selection() {
    const el::EditState& s = rt().state_ref().as<TestState>().draft;
    return {s.anchor, s.caret};
  }
  const commit::scroll_requests::ContainerScroll* scroll_of(std::string_view key) {
    for (const commit::FlatNode& n : rt().nodes) {
      if (n.key_path.ends_with(key) && rt().key_state.scroll_state) return rt().key_state.scroll_state(n.id);
    }
    return nullptr;
  }
  std::optional<double> list_offset() {
    const auto* s = scroll_of("list");
    return s ? std::optional(s->y.offset) : std::nullopt;
  }
  std::optional<double> strip_offset() {
    const auto* s = scroll_of("strip");
    return s ? std::optional(s->x.offset) : std::nullopt;
  }
};

// Frames after the first place the panel's retained texture instead of
// drawing it; the button inside must still take the click.
TEST(WindowPointer, AButtonInsideAReusedCachedLayerTakesAClick) {
  Fixture f(cached_panel_view);
  ASSERT_TRUE(f.ready()) << f.run.failure();
  // The panel's layer: cached, and drawn into its texture on the first frame.
  const auto panel_scope = [&]() -> std::optional<render::LayerScope> {
    for (const render::LayerScope& sc : f.run.host()->renderer()->scopes()) {
      if (sc.cached) return sc;
    }
    return std::nullopt;
  };
  const std::optional<render::LayerScope> drawn = panel_scope();
  ASSERT_TRUE(drawn.has_value());
  EXPECT_GT(drawn->end, drawn->start + 1) << "the first frame draws the panel's content";
  const std::uint64_t frames = f.run.host()->presented_frames();
  f.move_to(140, 60);  // inside the panel, off the button: a frame that reuses the layer
  ASSERT_TRUE(f.run.until([&] {
    return f.rt().input.pointer.pos.x == 140.0f && f.run.host()->idle() && f.run.host()->presented_frames() > frames;
  }));
  const std::optional<render::LayerScope> reused = panel_scope();
  ASSERT_TRUE(reused.has_value());
  EXPECT_EQ(reused->cache_key, drawn->cache_key);
  EXPECT_EQ(reused->end, reused->start + 1) << "the later frame places the retained texture, its content not drawn";
  f.move_to(70, 33);
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.x == 70.0f && f.run.host()->idle(); }));
  f.click(1);
  EXPECT_TRUE(f.run.until([&] { return f.rt().state_ref().as<TestState>().draft.text == "pressed"; }));
}

// The window moved away from the screen's corner: the drag's screen
// coordinates are the pointer's own on the root window.
TEST(WindowPointer, ADragReportsThePointersScreenCoordinates) {
  Fixture f(drag_view);
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.run.host()->window()->set_outer_position({70, 50});
  ASSERT_TRUE(f.run.until([&] {
    return f.run.host()->window()->inner_position() == platform::PhysicalPosition{70, 50} && f.run.host()->idle();
  }));
  f.move_to(40, 30);
  f.input.button(1, true);
  f.input.sync();
  f.move_to(60, 35);
  f.input.sync();
  f.move_to(80, 40);
  f.input.button(1, false);
  f.input.sync();
  const std::vector<std::string>& heard = f.rt().state_ref().as<TestState>().heard;
  ASSERT_TRUE(f.run.until([&] { return heard.size() >= 3 && f.run.host()->idle(); })) << heard.size();
  EXPECT_EQ(heard.back(), "150,90");
  EXPECT_EQ(std::ranges::count(heard, "unknown"), 0);
}

// The host enters moves through the deferring entry: with move deferral off each
// move drags at once, with it on the moves made during the press wait for the
// window's next frame. Either way the drag follows the pointer to its last point.
TEST(WindowPointer, ADragFollowsThePointerWithMoveDeferralOffOrOn) {
  for (const std::uint8_t deferral : {std::uint8_t{0}, std::uint8_t{1}}) {
    Fixture f(drag_steps_view);
    ASSERT_TRUE(f.ready()) << f.run.failure();
    window_state::PointerState& ptr = f.rt().input.pointer;
    ptr.move_deferral = {deferral, 0};
    const std::vector<std::string>& heard = f.rt().state_ref().as<TestState>().heard;
    f.move_to(40, 30);
    f.input.button(1, true);
    f.input.sync();
    ASSERT_TRUE(f.run.until([&] { return !heard.empty() && f.run.host()->idle(); })) << int{deferral};
    EXPECT_EQ(heard.front(), "0 0,0") << int{deferral};
    f.move_to(60, 35);
    f.move_to(90, 42);
    f.input.sync();
    ASSERT_TRUE(f.run.until([&] { return heard.back() == "1 50,12" && f.run.host()->idle(); }))
        << int{deferral} << ": " << heard.back();
    EXPECT_EQ(ptr.pos.x, 90.0f) << int{deferral};
    EXPECT_FALSE(ptr.pending_move.has_value()) << int{deferral};
    f.input.button(1, false);
    f.input.sync();
    EXPECT_TRUE(f.run.until([&] { return heard.back() == "2 50,12" && f.run.host()->idle(); }))
        << int{deferral} << ": " << heard.back();
  }
}

TEST(WindowPointer, AWheelNotchScrollsTheListUnderThePointer) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  ASSERT_EQ(f.list_offset(), std::optional<double>(0.0));
  f.move_to(60, 20);  // over the field: nothing there scrolls
  f.click(5);
  f.move_to(60, 90);  // over the list
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.y == 90.0f; }));
  f.click(5);  // down one notch: 40 points further
  ASSERT_TRUE(f.run.until([&] { return f.list_offset().value_or(0) > 0; }));
  EXPECT_EQ(f.list_offset(), std::optional<double>(40.0));
  f.click(4);  // and back up
  ASSERT_TRUE(f.run.until([&] { return f.list_offset() == std::optional<double>(0.0); }));
}

TEST(WindowPointer, SidewaysWheelNotchesScrollAStripSideways) {
  Fixture f(strip_view);
  ASSERT_TRUE(f.ready()) << f.run.failure();
  ASSERT_EQ(f.strip_offset(), std::optional<double>(0.0));
  f.move_to(100, 40);
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.y == 40.0f; }));
  f.click(7);  // one notch to the right: 40 points
  ASSERT_TRUE(f.run.until([&] { return f.strip_offset().value_or(0) > 0; }));
  EXPECT_EQ(f.strip_offset(), std::optional<double>(40.0));
  f.click(6);  // and back
  ASSERT_TRUE(f.run.until([&] { return f.strip_offset() == std::optional<double>(0.0); }));
}

TEST(WindowPointer, ShiftTurnsAVerticalWheelNotchSideways) {
  Fixture f(strip_view);
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.move_to(100, 40);
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.y == 40.0f; }));
  // The window holds no keyboard focus here: the held Shift is known from the wheel event itself.
  f.input.key(XKB_KEY_Shift_L, true);
  f.click(5);  // one notch down, with Shift: 40 points to the right
  ASSERT_TRUE(f.run.until([&] { return f.strip_offset().value_or(0) > 0; }));
  EXPECT_EQ(f.strip_offset(), std::optional<double>(40.0));
  f.click(4);  // and back
  ASSERT_TRUE(f.run.until([&] { return f.strip_offset() == std::optional<double>(0.0); }));
  f.input.key(XKB_KEY_Shift_L, false);
  f.input.sync();
}

// Control held during a click is both the control and the shortcut modifier.
TEST(WindowPointer, ControlIsAlsoTheShortcutModifier) {
  Fixture f(strip_view);
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.move_to(100, 40);
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.y == 40.0f; }));
  f.input.key(XKB_KEY_Control_L, true);
  f.click(5);
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.modifiers[1]; }));
  EXPECT_EQ(f.rt().input.modifiers, (std::array<bool, 5>{false, true, false, true, false}));
  f.input.key(XKB_KEY_Control_L, false);
  f.input.sync();
}

TEST(WindowPointer, ASecondaryClickOnAFieldOpensItsMenu) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  const auto menus = [&] {
    return std::count(f.run.seen().begin(), f.run.seen().end(), runtime::EventKind::field_menu);
  };
  f.move_to(60, 90);  // over the list: no menu
  f.click(3);
  f.move_to(60, 20);  // over the field
  ASSERT_TRUE(f.run.until([&] { return f.rt().input.pointer.pos.y == 20.0f; }));
  // The field's cursor is shown while the pointer is over it.
  ASSERT_TRUE(f.run.host()->applied_cursor().has_value());
  EXPECT_EQ(f.run.host()->applied_cursor()->kind, el::CursorKind::Text);
  f.rt().trace_attached = true;
  f.click(3);
  ASSERT_TRUE(f.run.until([&] { return menus() >= 1; }));
  EXPECT_EQ(menus(), 1);
  // The desktop has no pop-up service: the host opens the menu and answers
  // it as cancelled at once, which empties the queue.
  ASSERT_TRUE(f.run.until([&] { return f.rt().popups.queue.empty(); }));
  EXPECT_FALSE(f.rt().popups.open);
  const std::vector<std::string>& log = f.rt().interaction_log.lines();
  const auto open = std::find(log.begin(), log.end(), "popup-menu:open");
  ASSERT_NE(open, log.end());
  EXPECT_NE(std::find(open, log.end(), "popup-menu:cancel"), log.end());
  EXPECT_EQ(f.rt().focused_key.value_or("").ends_with("field"), true);
}

TEST(WindowPointer, ClicksDragsAndDoubleClicksInAFieldPlaceTheCaretAndSelect) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.rt().state_ref().as<TestState>().draft = el::EditState::from_text("hello world");
  f.rt().needs_commit = true;
  f.move_to(60, 90);  // a pointer move wakes the window, whose next frame commits the new text
  ASSERT_TRUE(f.run.until([&] { return f.field_showing("hello world") != nullptr; }));
  const commit::FlatNode field = *f.field_showing("hello world");
  using Selection = std::pair<std::uint32_t, std::uint32_t>;

  // A click on the right half of the l places the caret after it.
  const auto [cx, cy] = f.in_field(field, 2, 0.8f);
  f.move_to(cx, cy);
  f.click(1);
  ASSERT_TRUE(f.run.until([&] { return f.selection() == Selection(3, 3); })) << f.selection().first;
  EXPECT_TRUE(f.rt().focused_key.value_or("").ends_with("field"));

  // A drag from the left half of the h to the right half of the o selects "hello".
  const auto [dx0, dy0] = f.in_field(field, 0, 0.2f);
  const auto [dx1, dy1] = f.in_field(field, 4, 0.8f);
  f.move_to(dx0, dy0);
  f.input.button(1, true);
  f.input.sync();
  f.move_to(dx1, dy1);
  f.input.button(1, false);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.selection() == Selection(0, 5); })) << f.selection().second;

  // A double click inside "world" selects the word.
  const auto [wx, wy] = f.in_field(field, 8, 0.5f);
  f.move_to(wx, wy);
  f.click(1);
  f.click(1);
  ASSERT_TRUE(f.run.until([&] { return f.selection() == Selection(6, 11); })) << f.selection().first;
}

// A dead key and a letter compose into one character in a field that allows
// the input method; a secret keeps the input method off, so nothing of the
// sequence is ever shown as a pre-edit and the dead key types nothing.
TEST(WindowPointer, ADeadKeyComposesInAFieldButNotInASecret) {
  struct Case {
    const char* name;
    bool secret;
    std::string typed;
  } cases[] = {
      {"a plain field", false, "\u00e9x"},
      {"a secret", true, "ex"},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.ready()) << f.run.failure();
    el::EditState& draft = f.rt().state_ref().as<TestState>().draft;
    draft.set_secure(c.secret);
    f.rt().needs_commit = true;
    f.move_to(60, 20);
    f.click(1);
    const auto* window = dynamic_cast<const platform::x11::X11Window*>(f.run.host()->window().get());
    ASSERT_NE(window, nullptr) << c.name;
    ASSERT_TRUE(f.run.until([&] {
      return f.rt().focused_key.value_or("").ends_with("field") && window->ime_allowed() == !c.secret;
    })) << c.name;
    f.input.bind(XKB_KEY_dead_acute);
    f.input.tap(XKB_KEY_dead_acute);
    ASSERT_TRUE(f.run.until([&] { return c.secret || draft.composition.has_value(); })) << c.name;
    f.input.tap(XKB_KEY_e);
    f.input.tap(XKB_KEY_x);
    f.input.sync();
    ASSERT_TRUE(f.run.until([&] { return draft.text.ends_with("x"); })) << c.name;
    EXPECT_EQ(draft.text, c.typed) << c.name;
    EXPECT_FALSE(draft.composition) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
