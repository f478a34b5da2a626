// Keys typed into a main window on a real X server (Xvfb), injected through
// XTest: the focused element's raw-key handler hears presses, releases and
// modifier snapshots before anything else, and a press it takes goes no
// further; a release reaches the key-up handlers; Control+V in a field pastes
// what another client (xclip) put on the clipboard; Up, Down, Home and End
// move through a wrapped field by its lines as shown.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "base/run_program.h"
#include "base/testing/xvfb.h"
#include "kelp/commit/flat_node.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/text/positions.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// A text field (8..38 down) inside a group that hears key releases; the field
// itself hears the raw key words of releases.
el::El key_release_view(el::StateRef state) {
  el::El field = el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                     .key("field")
                     .size(180, 30)
                     .bind_edit([](TestState& s) -> el::EditState& { return s.draft; })
                     .on_raw_key([](TestState& s, const input::KeyInput& word, el::Tx&) {
                       const auto* k = std::get_if<input::KeyWord>(&word);
                       if (k != nullptr && !k->pressed) s.heard.push_back("raw release");
                       return false;
                     });
  return el::El::column()
      .key("app")
      .padding(8)
      .background({1, 1, 1, 1})
      .on_key_up([](TestState& s, const el::KeyEvent& k, el::Tx&) {
        s.heard.push_back("up " + el::debug_form(k.key));
        return true;
      })
      .child(std::move(field));
}

// A narrow multi-line field whose text wraps onto several lines.
el::El wrapped_field_view(el::StateRef state) {
  el::El field = el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                     .key("field")
                     .size(100, 120)
                     .bind_edit([](TestState& s) -> el::EditState& { return s.draft; });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(field));
}

// A text field whose raw-key handler takes the presses of the X key (physical
// code 42) and notes the modifier snapshots it hears with Shift held.
constexpr std::uint8_t kKeyX = 42;

el::El raw_press_view(el::StateRef state) {
  el::El field = el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                     .key("field")
                     .size(180, 30)
                     .bind_edit([](TestState& s) -> el::EditState& { return s.draft; })
                     .on_raw_key([](TestState& s, const input::KeyInput& word, el::Tx&) {
                       if (const auto* m = std::get_if<input::ModifiersWord>(&word); m && m->modifiers.shift) {
                         s.heard.push_back("raw shift held");
                       }
                       const auto* k = std::get_if<input::KeyWord>(&word);
                       if (k == nullptr || !k->pressed || k->code != kKeyX) return false;
                       s.heard.push_back("raw took x");
                       return true;
                     });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(field));
}

WindowSpec keyboard_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo keys";
  spec.size = Points{220, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

struct KeysFixture {
  explicit KeysFixture(runtime::RootView view = key_release_view, testing::Desktop desktop = testing::Desktop::own_x_server)
      : run(keyboard_spec(), std::move(view), desktop) {}
  WindowRun run;
  platform::testing::FakeInput input;

  bool idle() { return run.host()->launched() && run.host()->idle(); }
  TestState& state() { return run.state().state_ref().as<TestState>(); }
  // Clicks into the field and waits until it holds the focus.
  bool focus_field() {
    if (!run.failure().empty() || !run.until([&] { return run.host() && idle(); })) return false;
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 20));
    input.button(1, true);
    input.button(1, false);
    input.sync();
    return run.until([&] { return run.state().focused_key.value_or("").ends_with("field") && idle(); });
  }
  std::size_t heard(const std::string& line) { return std::ranges::count(state().heard, line); }
};

// Turns the server's key auto-repeat off for as long as it lives: a key held
// until the window has drawn its letter can outlast the repeat delay on a
// loaded machine, and the server would then type the letter again.
class AutoRepeatOff {
 public:
  explicit AutoRepeatOff(xcb_connection_t* c) : c_(c) { set(XCB_AUTO_REPEAT_MODE_OFF); }
  ~AutoRepeatOff() { set(XCB_AUTO_REPEAT_MODE_DEFAULT); }
  AutoRepeatOff(const AutoRepeatOff&) = delete;
  AutoRepeatOff& operator=(const AutoRepeatOff&) = delete;

 private:
  void set(std::uint32_t mode) {
    std::free(xcb_request_check(c_, xcb_change_keyboard_control_checked(c_, XCB_KB_AUTO_REPEAT_MODE, &mode)));
  }
  xcb_connection_t* c_;
};

TEST(WindowKeys, AReleaseReachesTheKeyUpHandlers) {
  KeysFixture f;
  ASSERT_TRUE(f.focus_field()) << f.run.failure();
  const AutoRepeatOff no_repeat(f.input.connection());
  const std::string up_a = "up " + el::debug_form(el::TextKey{"a"});
  const std::string up_b = "up " + el::debug_form(el::TextKey{"b"});

  // Released once the window has drawn the typed letter: the raw-key handler
  // hears the release before the key-up handlers do.
  f.input.key(XKB_KEY_a, true);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.state().draft.text == "a" && f.idle(); }));
  f.input.key(XKB_KEY_a, false);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.heard(up_a) > 0; }));
  EXPECT_EQ(f.state().heard, (std::vector<std::string>{"raw release", up_a}));

  // Pressed and released at once: the release waits behind the press and
  // still reaches the key-up handlers, once.
  f.input.tap(XKB_KEY_b);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.heard(up_b) > 0 && f.idle(); }));
  EXPECT_EQ(f.heard(up_b), 1u);
  EXPECT_EQ(f.state().draft.text, "ab");
}

TEST(WindowKeys, APressReachesTheRawKeyHandlerBeforeTheField) {
  KeysFixture f{raw_press_view};
  ASSERT_TRUE(f.focus_field()) << f.run.failure();
  const AutoRepeatOff no_repeat(f.input.connection());

  // The handler takes x: only y reaches the field.
  f.input.tap(XKB_KEY_x);
  f.input.tap(XKB_KEY_y);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.state().draft.text == "y" && f.idle(); }));
  EXPECT_EQ(f.heard("raw took x"), 1u);

  // Shift: the handler hears the modifier snapshot, and the capital reaches the field.
  f.input.key(XKB_KEY_Shift_L, true);
  f.input.tap(XKB_KEY_z);
  f.input.key(XKB_KEY_Shift_L, false);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.state().draft.text == "yZ" && f.idle(); }));
  EXPECT_GE(f.heard("raw shift held"), 1u);
  EXPECT_EQ(f.heard("raw took x"), 1u);
}

TEST(WindowKeys, ControlVPastesTheClipboardIntoTheFocusedField) {
  KeysFixture f;
  ASSERT_TRUE(f.focus_field()) << f.run.failure();
  // xclip owns the clipboard from its own background process until another owner takes it.
  const auto offered = base::run_program({.argv = {"xclip", "-selection", "clipboard", "-i"},
                                          .environment = std::nullopt,
                                          .input = "pasted words",
                                          .capture_output = false,
                                          .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  ASSERT_TRUE(offered && offered->status && offered->status->success());
  const auto clipboard = [] { return talvo::fixtures::run_program({"xclip", "-o", "-selection", "clipboard"}).out; };
  ASSERT_EQ(testing::asked_until("pasted words", clipboard), "pasted words");

  f.input.key(XKB_KEY_Control_L, true);
  f.input.tap(XKB_KEY_v);
  f.input.key(XKB_KEY_Control_L, false);
  f.input.sync();
  // The paste lands whole, and no "v" is typed beside it.
  EXPECT_TRUE(f.run.until([&] { return f.state().draft.text == "pasted words" && f.idle(); })) << f.state().draft.text;
}

// On a Russian layout a command chord is the physical key's: Control with the
// key that types "ф" (the A key) selects the whole field, as Control+A does
// on a Latin layout, and the next letter replaces it.
TEST(WindowKeys, AChordOnANonLatinLayoutNamesThePhysicalKey) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  ASSERT_EQ(talvo::fixtures::run_program({"setxkbmap", "-layout", "ru"}).status, 0);
  KeysFixture f(key_release_view, testing::Desktop::environment);
  ASSERT_TRUE(f.focus_field()) << f.run.failure();
  const AutoRepeatOff no_repeat(f.input.connection());
  f.input.tap(XKB_KEY_Cyrillic_de);
  f.input.tap(XKB_KEY_Cyrillic_a);
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.state().draft.text == "да" && f.idle(); })) << f.state().draft.text;
  f.input.key(XKB_KEY_Control_L, true);
  f.input.tap(XKB_KEY_Cyrillic_ef);
  f.input.key(XKB_KEY_Control_L, false);
  f.input.tap(XKB_KEY_Cyrillic_ya);
  f.input.sync();
  EXPECT_TRUE(f.run.until([&] { return f.state().draft.text == "я" && f.idle(); })) << f.state().draft.text;
}

// The committed field's layout and the visual line its caret is on.
struct FieldLines {
  std::size_t count = 0;
  std::uint32_t caret_line = 0;
  std::uint32_t line_start = 0;
};
FieldLines field_lines(KeysFixture& f) {
  for (const commit::FlatNode& n : f.run.state().nodes) {
    if (!n.edit || !n.text_layout || !n.key_path.ends_with("field")) continue;
    const text::ParaLayout& layout = *n.text_layout;
    const std::uint32_t line = text::caret_position(layout, f.state().draft.caret).line;
    return {.count = layout.line_count(), .caret_line = line, .line_start = layout.line(line).text_start};
  }
  return {};
}

TEST(WindowKeys, UpDownHomeAndEndMoveByTheLinesOfAWrappedField) {
  KeysFixture f(wrapped_field_view);
  ASSERT_TRUE(f.focus_field()) << f.run.failure();
  const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";
  for (const char c : words) f.input.tap(c == ' ' ? XKB_KEY_space : static_cast<std::uint32_t>(XKB_KEY_a + (c - 'a')));
  f.input.sync();
  ASSERT_TRUE(f.run.until([&] { return f.state().draft.text == words && f.idle(); })) << f.state().draft.text;
  const FieldLines typed = field_lines(f);
  ASSERT_GE(typed.count, 3u) << "the field should wrap its words";
  ASSERT_EQ(typed.caret_line, typed.count - 1);

  // Each step is taken once the window has drawn the one before it.
  const auto step = [&](std::uint32_t keysym) {
    const std::uint32_t before = f.state().draft.caret;
    f.input.tap(keysym);
    f.input.sync();
    return f.run.until([&] { return f.state().draft.caret != before && f.idle(); });
  };
  ASSERT_TRUE(step(XKB_KEY_Up));
  EXPECT_EQ(field_lines(f).caret_line, typed.count - 2);
  ASSERT_TRUE(step(XKB_KEY_Up));
  EXPECT_EQ(field_lines(f).caret_line, typed.count - 3);
  ASSERT_TRUE(step(XKB_KEY_Down));
  EXPECT_EQ(field_lines(f).caret_line, typed.count - 2);
  // Home goes to the start of that visual line, not to the start of the text.
  ASSERT_TRUE(step(XKB_KEY_Home));
  const FieldLines home = field_lines(f);
  EXPECT_EQ(home.caret_line, typed.count - 2);
  EXPECT_EQ(f.state().draft.caret, home.line_start);
  EXPECT_GT(f.state().draft.caret, 0u);
  // End stays on that line too: before the space it wrapped at.
  ASSERT_TRUE(step(XKB_KEY_End));
  EXPECT_EQ(field_lines(f).caret_line, typed.count - 2);
  EXPECT_EQ(f.state().draft.text[f.state().draft.caret], ' ');
  EXPECT_EQ(f.state().draft.text, words);
}

}  // namespace
}  // namespace kelp::windows
