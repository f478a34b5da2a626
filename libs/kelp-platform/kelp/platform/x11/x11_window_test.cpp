/*
 * Runs the X11 backend's event loop and windows against an X server started for the test, and
 * checks both what the loop tells its handler and what the server holds for a window. The fixture
 * starts the server, then the loop, then a fake input that injects keys, buttons and messages and
 * reads properties back over its own connection. A test opens a window, acts on it or on the
 * input, then pumps the loop until the recorded events meet a condition. Events pile up in the
 * shared handler until they are cleared, so conditions often count totals or look at the last
 * event. Requests sent by the window need a round trip on its own connection before the fake input
 * can rely on their effect.
 */
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "base/testing/xvfb.h"
#include "kelp/platform/display_gone.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/x11/properties.h"
#include "kelp/platform/x11/testing/xdnd_source.h"

namespace kelp::platform {
namespace {

using testing::FakeInput;
using testing::pump_until;
using testing::RecordingHandler;

// The fixture shares its short name with x11::X11Window, but the tests reach the real window
// through PlatformWindow. GoogleTest makes a new fixture for each test, so the server, the loop
// and the recorded events start fresh.
class X11Window : public ::testing::Test {
 protected:
  // The server comes first because the loop and the fake input both connect to it. A failed ASSERT
  // here makes GoogleTest skip the test body, so the tests can use loop_ and input_ without
  // checking them.
  void SetUp() override {
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    auto loop = create_event_loop();
    ASSERT_TRUE(loop) << loop.error().full();
    loop_ = std::move(*loop);
    input_ = std::make_unique<FakeInput>();
  }

  // Reports a failed creation with EXPECT, since ASSERT cannot be used in a function that returns
  // a value. The error text is read only when there is an error.
  std::shared_ptr<PlatformWindow> open(WindowAttributes attributes) {
    auto window = window::create_platform_window(*loop_, attributes);
    EXPECT_TRUE(window) << window.error().full();
    return window ? *window : nullptr;
  }

  // Opens a mapped, focused window at (40, 30) and waits until it is on screen.
  std::shared_ptr<PlatformWindow> open_shown() {
    // Other tests rely on these numbers: the window covers x 40 to 239 and y 30 to 129 of the 640
    // x 480 screen.
    auto window = open({.title = "shown", .inner_size = PhysicalSize{200, 100}, .position = PhysicalPosition{40, 30}});
    const WindowId id = window->id();
    // Focus and the first redraw arrive as separate events, so both are awaited. Clearing the
    // record afterwards means that a later has<Focused>(id) speaks of a new change and not of the
    // opening.
    EXPECT_TRUE(until([&] { return handler_.has<Focused>(id) && handler_.has<RedrawRequested>(id); }));
    handler_.events.clear();
    return window;
  }

  // The condition looks at handler_, which holds everything since the last clear, so it must tell
  // an old event from the one it waits for, by count or by value.
  bool until(const std::function<bool()>& done) { return pump_until(*loop_, handler_, done); }

  // A round trip on the window's own connection: the server has handled
  // every request the window sent before the test reads the result elsewhere.
  static void settle(const PlatformWindow& window) { (void)window.inner_position(); }

  // Members are destroyed in reverse order, so the input and the loop drop their connections
  // before the server goes. Keep the server first.
  talvo::fixtures::Xvfb xvfb_;
  std::unique_ptr<EventLoop> loop_;
  std::unique_ptr<FakeInput> input_;
  RecordingHandler handler_;
};

TEST_F(X11Window, TheFactoryPicksX11WithoutAWaylandDisplay) {
  EXPECT_EQ(loop_->backend(), Backend::X11);
  const auto displays = loop_->displays();
  ASSERT_FALSE(displays.empty());
  const auto primary = loop_->primary_display();
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary->position, (PhysicalPosition{0, 0}));
  EXPECT_EQ(primary->size, (PhysicalSize{640, 480}));
  EXPECT_EQ(primary->scale_factor, 1.0);
}

TEST_F(X11Window, AttributesBecomeTheWindowsProperties) {
  // The window stays unmapped throughout, so its _NET_WM_STATE is written as a property and can be
  // read back directly; once mapped, changes go as messages to the window manager. At scale 1 the
  // logical sizes equal pixels.
  WindowAttributes attributes{
      .title = "Talvo — dictée",
      .inner_size = LogicalSize{300, 200},
      .min_inner_size = LogicalSize{120, 100},
      .max_inner_size = LogicalSize{600, 500},
      .position = PhysicalPosition{15, 25},
      .decorations = false,
      .level = WindowLevel::AlwaysOnTop,
      .visible = false,
  };
  window::set_app_id(attributes, "talvo");
  const auto window = open(attributes);
  // The window's id is its X id, which the server knows across connections, so the fake input can
  // use it to look the window up.
  const auto xid = static_cast<xcb_window_t>(window->id());
  settle(*window);
  // WM_CLASS holds two strings, instance and class, each ended by a null byte. The explicit length
  // of 12 (twice five letters and a null) keeps std::string from stopping at the first null.
  EXPECT_EQ(input_->property(xid, "WM_CLASS"), std::string("talvo\0talvo\0", 12));
  EXPECT_EQ(input_->property(xid, "_NET_WM_NAME"), "Talvo — dictée");
  EXPECT_EQ(input_->property(xid, "WM_NAME"), "Talvo — dictée");
  EXPECT_EQ(input_->words(xid, "_NET_WM_PID"), std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
  // A process id means something only together with the host it runs on, so _NET_WM_PID needs this
  // property beside it. The host name varies, hence the check for non-empty only.
  EXPECT_FALSE(input_->property(xid, "WM_CLIENT_MACHINE").empty());
  // The vectors are compared in order, so swapping the two protocols in the window's code fails
  // here even though the order means nothing to a window manager.
  EXPECT_EQ(input_->words(xid, "WM_PROTOCOLS"),
            (std::vector<std::uint32_t>{input_->atom("WM_DELETE_WINDOW"), input_->atom("_NET_WM_PING")}));
  EXPECT_EQ(input_->words(xid, "_NET_WM_STATE"), std::vector<std::uint32_t>{input_->atom("_NET_WM_STATE_ABOVE")});
  EXPECT_EQ(input_->words(xid, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::uint32_t>{input_->atom("_NET_WM_WINDOW_TYPE_NORMAL")});
  const auto hints = input_->words(xid, "WM_NORMAL_HINTS");
  // WM_NORMAL_HINTS is 18 words of 32 bits: word 0 holds the flags, 1 and 2 the position, 5 and 6
  // the minimum size, 7 and 8 the maximum size.
  ASSERT_EQ(hints.size(), 18u);
  // The flags say which words count, and the equality is exact: one extra flag would make a window
  // manager read a field nobody asked for.
  EXPECT_EQ(hints[0], x11::kSizeHintUserPosition | x11::kSizeHintMinSize | x11::kSizeHintMaxSize);
  EXPECT_EQ((std::vector<std::uint32_t>{hints[1], hints[2], hints[5], hints[6], hints[7], hints[8]}),
            (std::vector<std::uint32_t>{15, 25, 120, 100, 600, 500}));
  // The Motif hints are five words: flags, functions, decorations, input mode and status.
  const auto motif = input_->words(xid, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[2], 0u);  // no decorations
  EXPECT_EQ(window->inner_size(), (PhysicalSize{300, 200}));
  EXPECT_EQ(window->inner_position(), (PhysicalPosition{15, 25}));
  EXPECT_FALSE(window->transparent());

  // Changes after creation reach the same properties.
  window->set_title("again");
  // A fixed size is expressed by setting minimum and maximum to the current size. The limits of
  // 120 x 100 and 600 x 500 set above therefore both read 300 x 200 below.
  window->set_resizable(false);
  window->set_window_level(WindowLevel::Normal);
  settle(*window);
  EXPECT_EQ(input_->property(xid, "_NET_WM_NAME"), "again");
  EXPECT_EQ(input_->words(xid, "_NET_WM_STATE"), std::vector<std::uint32_t>{});
  const auto fixed = input_->words(xid, "WM_NORMAL_HINTS");
  EXPECT_EQ((std::vector<std::uint32_t>{fixed[5], fixed[6], fixed[7], fixed[8]}),
            (std::vector<std::uint32_t>{300, 200, 300, 200}));
}

TEST_F(X11Window, ATransparentWindowGetsThe32BitVisual) {
  const auto window = open({.title = "clear", .visible = false, .transparent = true});
  // The X11 window answers true only when its depth is 32, so this checks the visual it got and
  // not merely the attribute passed in.
  EXPECT_TRUE(window->transparent());
}

TEST_F(X11Window, ShowResizeHideAndCloseReachTheLoop) {
  const auto window = open({.title = "life", .inner_size = PhysicalSize{200, 100}, .visible = false});
  const WindowId id = window->id();
  // is_visible() returns an optional, and an empty one does not equal false, so this also requires
  // the answer to be known.
  EXPECT_EQ(window->is_visible(), false);

  window->set_visible(true);
  ASSERT_TRUE(until([&] { return handler_.has<VisibilityChanged>(id) && handler_.has<RedrawRequested>(id); }));
  EXPECT_EQ(handler_.all<VisibilityChanged>(id).front(), VisibilityChanged{true});

  // The request only asks; the loop learns the new size from the server's configure event, which
  // is why the test waits for Resized before it reads inner_size().
  window->request_inner_size(PhysicalSize{260, 140});
  ASSERT_TRUE(until([&] { return handler_.has<Resized>(id); }));
  EXPECT_EQ(handler_.all<Resized>(id).back(), (Resized{{260, 140}}));
  EXPECT_EQ(window->inner_size(), (PhysicalSize{260, 140}));

  window->set_outer_position({70, 50});
  // A move to another position may be reported first, so the wait is for the last one to match.
  // The has<Moved> test comes first because back() on an empty vector is undefined.
  ASSERT_TRUE(until([&] { return handler_.has<Moved>(id) && handler_.all<Moved>(id).back() == Moved{{70, 50}}; }));
  EXPECT_EQ(window->inner_position(), (PhysicalPosition{70, 50}));

  window->set_visible(false);
  // The record was not cleared since the window was shown, so the hide is the second visibility
  // event.
  ASSERT_TRUE(until([&] { return handler_.all<VisibilityChanged>(id).size() == 2; }));
  EXPECT_EQ(handler_.all<VisibilityChanged>(id).back(), VisibilityChanged{false});

  input_->send_delete_window(static_cast<xcb_window_t>(id));
  ASSERT_TRUE(until([&] { return handler_.has<CloseRequested>(id); }));
}

// A window whose X server went away has its display gone at once: the closed
// socket says so before xcb has read the end of the connection, so no surface
// is made for it.
TEST_F(X11Window, AWindowWhoseServerWentAwayHasItsDisplayGone) {
  const auto window = open_shown();
  const NativeWindowHandle handle = window->native_handle();
  EXPECT_FALSE(display_gone(handle));
  // The loop is not pumped between this and the next check, so the answer cannot come from an
  // event it handled. The window and the loop are then torn down with no server behind them.
  xvfb_.stop();
  EXPECT_TRUE(display_gone(handle));
}

TEST_F(X11Window, AWindowCoveredByAnotherIsOccludedAndLosesTheFocus) {
  const auto below = open_shown();
  const WindowId id = below->id();
  EXPECT_TRUE(below->has_focus());
  // The cover spans x 0 to 299 and y 0 to 199, which takes in the whole lower window at 40 to 239
  // by 30 to 129. A partial overlap would leave some of it in view.
  const auto cover = open({.title = "cover", .inner_size = PhysicalSize{300, 200}, .position = PhysicalPosition{0, 0}});
  ASSERT_TRUE(until([&] { return handler_.has<Occluded>(id) && handler_.has<Focused>(id); }));
  EXPECT_EQ(handler_.all<Occluded>(id).back(), Occluded{true});
  EXPECT_EQ(handler_.all<Focused>(id).back(), Focused{false});
  EXPECT_FALSE(below->has_focus());
  cover->set_visible(false);
  ASSERT_TRUE(until([&] { return handler_.all<Occluded>(id).size() == 2; }));
  EXPECT_EQ(handler_.all<Occluded>(id).back(), Occluded{false});
  // Being covered must not be mistaken for being minimized. The comparison also fails on an empty
  // optional.
  EXPECT_EQ(below->is_minimized(), false);
}

TEST_F(X11Window, ANewXftDpiChangesTheScaleFactor) {
  const auto window = open_shown();
  const WindowId id = window->id();
  EXPECT_EQ(window->scale_factor(), 1.0f);
  // Scale is the dpi over 96, so 144 gives 1.5. The entry sits on the second line, so it has to be
  // found among other resources.
  const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t144\n";
  xcb_change_property(input_->connection(), XCB_PROP_MODE_REPLACE, input_->root(), input_->atom("RESOURCE_MANAGER"),
                      XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(resources.size()), resources.data());
  // xcb buffers requests, so without this the property change might still sit in the client while
  // the loop waits for it.
  input_->sync();
  ASSERT_TRUE(until([&] { return handler_.has<ScaleFactorChanged>(id); }));
  EXPECT_EQ(handler_.all<ScaleFactorChanged>(id), std::vector<ScaleFactorChanged>{{1.5}});
  EXPECT_EQ(window->scale_factor(), 1.5f);
  EXPECT_EQ(loop_->primary_display()->scale_factor, 1.5);
  // The window keeps its size in points: its 200 x 100 pixels become 300 x 150.
  ASSERT_TRUE(until([&] { return handler_.has<Resized>(id); }));
  EXPECT_EQ(handler_.all<Resized>(id).back(), (Resized{{300, 150}}));
  EXPECT_EQ(window->inner_size(), (PhysicalSize{300, 150}));
  // Sizes in points now take one and a half pixels each.
  window->request_inner_size(LogicalSize{100, 60});
  // The Resized to 300 x 150 is still the last one recorded at first, so the wait compares values:
  // 100 x 1.5 is 150 and 60 x 1.5 is 90.
  ASSERT_TRUE(until([&] { return handler_.all<Resized>(id).back() == Resized{{150, 90}}; }));
}

TEST_F(X11Window, RedrawRequestsFoldIntoOneEventAfterTheOthers) {
  const auto window = open_shown();
  const WindowId id = window->id();
  window->request_redraw();
  window->request_redraw();
  input_->move_to(100, 60);  // an event of the same iteration
  ASSERT_TRUE(until([&] { return handler_.has<RedrawRequested>(id); }));
  EXPECT_EQ(handler_.all<RedrawRequested>(id).size(), 1u);
  EXPECT_TRUE(handler_.has<PointerMoved>(id));
  // The pointer was moved after both redraw requests, yet the redraw must come last: a host then
  // paints once, with the input of that iteration already applied.
  EXPECT_TRUE(std::holds_alternative<RedrawRequested>(handler_.events.back().event));
}

TEST_F(X11Window, TypedKeysArriveWithTextKeysymsAndModifiers) {
  const auto window = open_shown();
  const WindowId id = window->id();
  input_->tap(XKB_KEY_a);
  input_->key(XKB_KEY_Shift_L, true);
  input_->tap(XKB_KEY_a);
  input_->key(XKB_KEY_Shift_L, false);
  input_->key(XKB_KEY_Control_L, true);
  input_->tap(XKB_KEY_a);
  input_->key(XKB_KEY_Control_L, false);
  input_->tap(XKB_KEY_Return);
  // Keeps presses of character keys and of Enter. Shift and Control are named keys too, so without
  // the filter their own presses would mix into the four that are compared.
  const auto presses = [&] {
    std::vector<KeyEvent> out;
    for (const auto& k : handler_.all<KeyboardInput>(id)) {
      if (k.event.state == KeyState::Pressed && !std::holds_alternative<NamedKey>(k.event.logical)) {
        out.push_back(k.event);
      } else if (k.event.state == KeyState::Pressed && std::get<NamedKey>(k.event.logical) == NamedKey::Enter) {
        out.push_back(k.event);
      }
    }
    return out;
  };
  ASSERT_TRUE(until([&] { return presses().size() == 4; }));
  const auto keys = presses();
  const struct {
    std::string text;
    LogicalKey logical;
    std::uint32_t keysym;
  } expected[] = {
      {"a", CharacterKey{"a"}, XKB_KEY_a},
      {"A", CharacterKey{"A"}, XKB_KEY_A},
      {"", CharacterKey{"a"}, XKB_KEY_a},  // Control types no text
      {"", NamedKey::Enter, XKB_KEY_Return},
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].text, expected[i].text) << i;
    EXPECT_EQ(keys[i].logical, expected[i].logical) << i;
    EXPECT_EQ(keys[i].keysym, expected[i].keysym) << i;
    // The unmodified text ignores Shift and Control, so the first three presses all give "a" while
    // their text is "a", "A" and nothing. Enter has none.
    EXPECT_EQ(keys[i].unmodified_text, i == 3 ? "" : "a") << i;
    EXPECT_FALSE(keys[i].repeat);
  }
  // Shift and Control came and went as modifier changes.
  std::vector<std::uint8_t> modifiers;
  // Four changes are expected: Shift down, none, Control down, none. The exact list also rules out
  // a repeated report of unchanged modifiers.
  for (const auto& m : handler_.all<ModifiersChanged>(id)) modifiers.push_back(m.modifiers.bits);
  EXPECT_EQ(modifiers, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(Modifier::Shift), 0,
                                                  static_cast<std::uint8_t>(Modifier::Control), 0}));
}

// The first keys a new input device types switch the server's keyboard, and
// the client reads the keymap and state again. When the server has already
// taken a Control press by then, the read state holds Control and the state
// change that follows tells nothing new: the window must still hear Control
// before the key typed with it.
TEST_F(X11Window, AModifierPressedBeforeTheKeyboardIsReadAgainReachesTheWindowBeforeItsKey) {
  const auto window = open_shown();
  const WindowId id = window->id();
  input_->key(XKB_KEY_Control_L, true);
  input_->tap(XKB_KEY_k);
  input_->sync();  // the server has taken all three before the client reads any
  // Finds the press of k among all recorded events, so that its place relative to modifier events
  // can be judged. An index is needed because all<T>() gives events of one type only and loses
  // their order against others.
  const auto k_index = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < handler_.events.size(); ++i) {
      const auto* key = std::get_if<KeyboardInput>(&handler_.events[i].event);
      if (handler_.events[i].id == id && key && key->event.state == KeyState::Pressed && key->event.keysym == XKB_KEY_k) return i;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(until([&] { return k_index().has_value(); }));
  bool control_before = false;
  for (std::size_t i = 0; i < *k_index(); ++i) {
    const auto* m = std::get_if<ModifiersChanged>(&handler_.events[i].event);
    // Each change overwrites the last, so the result is the state in force when k arrives: Control
    // reported and then withdrawn before k would count as false.
    if (handler_.events[i].id == id && m) control_before = m->modifiers.control();
  }
  EXPECT_TRUE(control_before) << "the window heard Control before the key typed with it";
  input_->key(XKB_KEY_Control_L, false);
}

// By default X reports auto-repeat as pairs of release and press. The loop has to hide those
// releases, or a held key would look like many short taps.
TEST_F(X11Window, AHeldKeyRepeatsAsPressesMarkedRepeat) {
  const auto window = open_shown();
  const WindowId id = window->id();
  // The server repeats a held key itself (after its auto-repeat delay).
  input_->key(XKB_KEY_b, true);
  // Two events are enough: the first press and one repeat. Waiting on the count avoids assuming
  // the server's repeat delay.
  ASSERT_TRUE(until([&] { return handler_.all<KeyboardInput>(id).size() >= 2; }));
  input_->key(XKB_KEY_b, false);
  ASSERT_TRUE(until([&] { return handler_.all<KeyboardInput>(id).back().event.state == KeyState::Released; }));
  const auto keys = handler_.all<KeyboardInput>(id);
  EXPECT_FALSE(keys[0].event.repeat);
  // Repeats come as presses alone: no release until the key goes up.
  for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
    EXPECT_EQ(keys[i].event.state, KeyState::Pressed) << i;
    EXPECT_TRUE(keys[i].event.repeat) << i;
    EXPECT_EQ(keys[i].event.text, "b") << i;
  }
  EXPECT_EQ(keys.back().event.text, "");
  EXPECT_FALSE(keys.back().event.repeat);
}

TEST_F(X11Window, ComposeSequencesBecomePreeditAndCommitWhileTheHostTakesComposedText) {
  const auto window = open_shown();
  const WindowId id = window->id();
  input_->bind(XKB_KEY_dead_acute);
  // Gathers the text of each press, with an empty string for a press that types nothing, so its
  // size counts the presses reported to the host.
  const auto pressed = [&] {
    std::vector<std::string> out;
    for (const auto& k : handler_.all<KeyboardInput>(id)) {
      if (k.event.state == KeyState::Pressed) out.push_back(k.event.text);
    }
    return out;
  };
  const auto ime = [&] {
    std::vector<ImeEvent> out;
    for (const Ime& i : handler_.all<Ime>(id)) out.push_back(i.event);
    return out;
  };

  // Without a text field to take composed text, a dead key is a key without text.
  input_->tap(XKB_KEY_dead_acute);
  input_->tap(XKB_KEY_e);
  ASSERT_TRUE(until([&] { return pressed().size() == 2; }));
  EXPECT_EQ(pressed(), (std::vector<std::string>{"", "e"}));
  EXPECT_TRUE(ime().empty());

  // Taking composed text: the dead key shows as a pre-edit, the next key completes it.
  window->set_ime_allowed(true);
  input_->tap(XKB_KEY_dead_acute);
  ASSERT_TRUE(until([&] { return ime().size() == 1; }));
  const std::string mark = "\u00b4";
  // The cursor is a pair of byte offsets, not characters: the acute mark takes two bytes in UTF-8,
  // so {2, 2} puts it after the mark.
  EXPECT_EQ(ime()[0], ImeEvent(ImePreedit{.text = mark, .cursor = std::pair{mark.size(), mark.size()}}));
  input_->tap(XKB_KEY_e);
  ASSERT_TRUE(until([&] { return ime().size() == 3; }));
  // The pre-edit is emptied before the commit, so a host never shows the mark and the composed
  // letter together.
  EXPECT_EQ(ime()[1], ImeEvent(ImePreedit{}));
  EXPECT_EQ(ime()[2], ImeEvent(ImeCommit{.text = "\u00e9"}));

  // A key that continues no sequence cancels it: the pre-edit goes, nothing is committed.
  input_->tap(XKB_KEY_dead_acute);
  input_->tap(XKB_KEY_Return);
  // Two more events bring the total from three to five: index 3 is the mark shown again and index
  // 4 its removal.
  ASSERT_TRUE(until([&] { return ime().size() == 5; }));
  EXPECT_EQ(ime()[4], ImeEvent(ImePreedit{}));
  // Keys outside a sequence still arrive as typed.
  input_->tap(XKB_KEY_a);
  // Three is the two presses from before composing plus this one. The keys of both sequences, and
  // the Return that cancelled the second, must therefore not have been reported as presses.
  ASSERT_TRUE(until([&] { return pressed().size() == 3; }));
  EXPECT_EQ(pressed().back(), "a");
  EXPECT_EQ(ime().size(), 5u);
}

// The compose table is built beside the window's opening; a sequence typed as the very
// first keys of a new loop, with nothing waited for before, composes all the same.
TEST_F(X11Window, ASequenceComposesFromTheLoopsFirstKey) {
  const struct {
    xkb_keysym_t dead;
    xkb_keysym_t key;
    const char* mark;
    const char* composed;
  } cases[] = {{XKB_KEY_dead_acute, XKB_KEY_e, "\u00b4", "\u00e9"},
               {XKB_KEY_dead_diaeresis, XKB_KEY_u, "\u00a8", "\u00fc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.composed);
    // The old loop goes before the new one is made, so each case really begins with a new loop.
    // The server and the fake input stay.
    loop_.reset();
    auto loop = create_event_loop();
    ASSERT_TRUE(loop) << loop.error().full();
    loop_ = std::move(*loop);
    // The server may give a new connection the same window ids as the last one. Old events with a
    // matching id would then end the wait in open_shown() at once.
    handler_.events.clear();
    const auto window = open_shown();
    const WindowId id = window->id();
    window->set_ime_allowed(true);
    input_->bind(c.dead);
    input_->tap(c.dead);
    input_->tap(c.key);
    const auto ime = [&] {
      std::vector<ImeEvent> out;
      for (const Ime& i : handler_.all<Ime>(id)) out.push_back(i.event);
      return out;
    };
    ASSERT_TRUE(until([&] { return ime().size() == 3; }));
    const std::string mark = c.mark;
    EXPECT_EQ(ime()[0], ImeEvent(ImePreedit{.text = mark, .cursor = std::pair{mark.size(), mark.size()}}));
    EXPECT_EQ(ime()[1], ImeEvent(ImePreedit{}));
    EXPECT_EQ(ime()[2], ImeEvent(ImeCommit{.text = c.composed}));
  }
}

TEST_F(X11Window, PointerEntersMovesClicksScrollsAndLeaves) {
  const auto window = open_shown();
  const WindowId id = window->id();
  input_->move_to(60, 45);  // the window's inner area starts at (40, 30)
  ASSERT_TRUE(until([&] { return handler_.has<PointerEntered>(id) && handler_.has<PointerMoved>(id); }));
  // Positions are relative to the inner area: 60 - 40 is 20 and 45 - 30 is 15.
  EXPECT_EQ(handler_.all<PointerMoved>(id).back(), (PointerMoved{{20, 15}}));
  input_->button(1, true);
  input_->button(1, false);
  input_->button(3, true);
  input_->button(3, false);
  // X has no wheel events of its own in the core protocol: buttons 4 to 7 stand for up, down, left
  // and right. Each press is one step and its release is nothing, so these four calls yield two
  // Wheel events and no Button.
  input_->button(4, true);
  input_->button(4, false);
  input_->button(7, true);
  input_->button(7, false);
  ASSERT_TRUE(until([&] { return handler_.all<Button>(id).size() == 4 && handler_.all<Wheel>(id).size() == 2; }));
  EXPECT_EQ(handler_.all<Button>(id),
            (std::vector<Button>{{MouseButton::Left, ButtonState::Pressed, 1},
                                 {MouseButton::Left, ButtonState::Released, 1},
                                 {MouseButton::Right, ButtonState::Pressed, 3},
                                 {MouseButton::Right, ButtonState::Released, 3}}));
  // Up is positive and right is negative: button 4 gives {0, 1} and button 7 gives {-1, 0}.
  EXPECT_EQ(handler_.all<Wheel>(id), (std::vector<Wheel>{{LineDelta{0, 1}, TouchPhase::Moved},
                                                         {LineDelta{-1, 0}, TouchPhase::Moved}}));
  // This point is outside the window but still on the 640 x 480 screen.
  input_->move_to(500, 400);
  ASSERT_TRUE(until([&] { return handler_.has<PointerLeft>(id); }));
}

TEST_F(X11Window, AWakeFromAnotherThreadWakesTheLoop) {
  loop_->pump(handler_, std::chrono::milliseconds(0));  // past the first iteration
  const Waker waker = loop_->waker();
  std::atomic<bool> sent = false;
  std::thread other([&] {
    sent = waker.wake();
  });
  // The loop has nothing else to wake it: one wait ends with the wake.
  loop_->set_control_flow(Wait{});
  // The wake may come before the loop starts to wait or during the wait, and must end it in both
  // cases. The 60 seconds are only a limit for when it is lost.
  ASSERT_EQ(loop_->pump(handler_, std::chrono::seconds(60)), PumpStatus::Continue);
  other.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(handler_.wakes, 1);
  EXPECT_TRUE(std::holds_alternative<WaitCancelled>(handler_.causes.back()));
}

TEST_F(X11Window, AWakeAfterTheLoopIsGoneReportsSo) {
  // The waker is a value of its own that outlives the loop, so it has to notice that the loop is
  // gone and answer false.
  const Waker waker = loop_->waker();
  loop_.reset();
  EXPECT_FALSE(waker.wake());
}

TEST_F(X11Window, ATimedWaitEndsWithTheTimerAndExitEndsTheLoop) {
  loop_->pump(handler_, std::chrono::milliseconds(0));
  const Instant at = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  loop_->set_control_flow(WaitUntil{at});
  // With no limit given to pump(), only the WaitUntil deadline can end this wait.
  ASSERT_EQ(loop_->pump(handler_, std::nullopt), PumpStatus::Continue);
  const auto* reached = std::get_if<TimerReached>(&handler_.causes.back());
  ASSERT_NE(reached, nullptr);
  EXPECT_EQ(reached->requested, at);
  EXPECT_GE(std::chrono::steady_clock::now(), at);
  loop_->exit();
  EXPECT_EQ(loop_->pump(handler_, std::chrono::milliseconds(0)), PumpStatus::Exited);
  EXPECT_EQ(handler_.exits, 1);
  // Pumping after the exit keeps answering Exited, but the handler is told of the exit just once.
  EXPECT_EQ(loop_->pump(handler_, std::chrono::milliseconds(0)), PumpStatus::Exited);
  EXPECT_EQ(handler_.exits, 1);
}

TEST_F(X11Window, ClickThroughEmptiesTheInputShapeAndBack) {
  const auto window = open({.title = "through", .inner_size = PhysicalSize{50, 40}, .visible = false});
  const auto xid = static_cast<xcb_window_t>(window->id());
  // Asks the server for the window's input shape, the area that takes pointer events. The
  // rectangles live inside the reply, so they are copied out before it is freed.
  const auto input_rectangles = [&] {
    xcb_connection_t* c = input_->connection();
    auto* reply = xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, xid, XCB_SHAPE_SK_INPUT), nullptr);
    std::vector<xcb_rectangle_t> out(xcb_shape_get_rectangles_rectangles(reply),
                                     xcb_shape_get_rectangles_rectangles(reply) +
                                         xcb_shape_get_rectangles_rectangles_length(reply));
    std::free(reply);
    return out;
  };
  ASSERT_TRUE(window->set_cursor_hittest(false));  // a checked request: already handled
  EXPECT_TRUE(input_rectangles().empty());
  ASSERT_TRUE(window->set_cursor_hittest(true));
  const auto whole = input_rectangles();
  // Turning hit testing back on must restore the full 50 x 40 area as a single rectangle.
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].width, 50);
  EXPECT_EQ(whole[0].height, 40);
}

TEST_F(X11Window, CursorsAreAppliedToTheWindow) {
  const auto window = open_shown();
  // The server shows the cursor of the window under the pointer, so the pointer has to be inside
  // before the cursor can be read.
  input_->move_to(60, 45);
  xcb_connection_t* c = input_->connection();
  // XFixes requires a client to announce its version before other requests. The answer itself is
  // not needed, so it is just freed.
  std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
  // The cursor the server shows at the pointer: its size and first pixel.
  const auto shown = [&] {
    // The cursor is set on the window's connection and read on another, so without this round trip
    // the old cursor could still be returned.
    settle(*window);
    auto* reply = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    const std::array<std::uint32_t, 3> out{reply->width, reply->height, xcb_xfixes_get_cursor_image_cursor_image(reply)[0]};
    std::free(reply);
    return out;
  };
  // The server keeps cursor pixels with colour multiplied by alpha, so the 9s vanish at alpha 0
  // and the pixel reads back as 0.
  const auto transparent = loop_->create_custom_cursor({.width = 1, .height = 1, .pixels = {9, 9, 9, 0}}, {0, 0});
  ASSERT_TRUE(transparent) << transparent.error();
  window->set_custom_cursor(*transparent);
  EXPECT_EQ(shown(), (std::array<std::uint32_t, 3>{1, 1, 0}));
  const auto red = loop_->create_custom_cursor({.width = 2, .height = 1, .pixels = {255, 0, 0, 255, 0, 0, 0, 0}}, {1, 0});
  ASSERT_TRUE(red) << red.error();
  window->set_custom_cursor(*red);
  // Pixels go in as red, green, blue, alpha bytes and come back as one word with alpha on top, so
  // opaque red is 0xffff0000.
  EXPECT_EQ(shown(), (std::array<std::uint32_t, 3>{2, 1, 0xffff0000u}));
  window->set_cursor_icon("crosshair");
  // The size of a themed crosshair depends on the theme, so the check is only that the two pixel
  // wide custom cursor is gone.
  EXPECT_NE(shown()[0], 2u);
  // A 2 x 2 image needs 16 bytes at four per pixel; four are given, so it must be refused.
  const auto refused = loop_->create_custom_cursor({.width = 2, .height = 2, .pixels = {0, 0, 0, 0}}, {0, 0});
  EXPECT_FALSE(refused);
}

// Files dragged from another application: offered as a URI list, hovered
// while the drag is over the window, delivered on the drop, each path once.
TEST_F(X11Window, FilesDraggedInAreHoveredThenDropped) {
  const auto window = open_shown();
  const WindowId id = window->id();
  const xcb_window_t target = std::get<XcbWindowHandle>(window->native_handle()).window;
  EXPECT_EQ(input_->words(target, "XdndAware"), (std::vector<std::uint32_t>{5}));
  // A URI list ends each line with a carriage return and newline and percent-encodes its paths, so
  // %20 has to come out as a space in the path.
  x11::testing::XdndSource source({"text/uri-list", "text/plain"},
                                  "file:///tmp/a%20b.txt\r\nfile:///tmp/c.wav\r\n");
  source.enter(target);
  source.move(80, 60);
  // The hovered paths and the answer to the source travel separately, so both are awaited before
  // either is checked.
  ASSERT_TRUE(until([&] { return handler_.all<HoveredFile>(id).size() == 2 && source.status(); }));
  EXPECT_EQ(handler_.all<HoveredFile>(id),
            (std::vector<HoveredFile>{{"/tmp/a b.txt"}, {"/tmp/c.wav"}}));
  EXPECT_EQ(source.status(), true);
  source.drop();
  ASSERT_TRUE(until([&] { return handler_.all<DroppedFile>(id).size() == 2 && source.finished(); }));
  EXPECT_EQ(handler_.all<DroppedFile>(id), (std::vector<DroppedFile>{{"/tmp/a b.txt"}, {"/tmp/c.wav"}}));
  EXPECT_EQ(source.finished(), true);
  EXPECT_EQ(source.requests(), 1);  // the hover's paths serve the drop
  EXPECT_FALSE(handler_.has<HoveredFileCancelled>(id));
}

TEST_F(X11Window, ADragThatLeavesCancelsItsHover) {
  const auto window = open_shown();
  const WindowId id = window->id();
  const xcb_window_t target = std::get<XcbWindowHandle>(window->native_handle()).window;
  x11::testing::XdndSource source({"text/uri-list"}, "file:///tmp/one\r\n");
  source.enter(target);
  source.move(80, 60);
  ASSERT_TRUE(until([&] { return handler_.has<HoveredFile>(id); }));
  source.leave();
  ASSERT_TRUE(until([&] { return handler_.has<HoveredFileCancelled>(id); }));
  EXPECT_FALSE(handler_.has<DroppedFile>(id));
}

// Only drags that offer files are taken, wherever the URI list sits among
// the offered types; a refused drop ends unaccepted and delivers nothing.
TEST_F(X11Window, OnlyDragsOfFilesAreAccepted) {
  // An XDND enter message has room for three types; a longer list is read from a property on the
  // source window. Putting the URI list fourth makes the window read that property.
  const struct Case {
    const char* name;
    std::vector<std::string> types;
    std::string data;
    bool accepted;
  } cases[] = {
      {"text only", {"text/plain", "UTF8_STRING"}, "hello", false},
      {"the list fourth of four types, never handed over", {"text/plain", "UTF8_STRING", "STRING", "text/uri-list"}, "", true},
  };
  const auto window = open_shown();
  const WindowId id = window->id();
  const xcb_window_t target = std::get<XcbWindowHandle>(window->native_handle()).window;
  for (const Case& c : cases) {
    handler_.events.clear();
    x11::testing::XdndSource source(c.types, c.data);
    source.enter(target);
    source.move(80, 60);
    // Waits until the source has an answer of either kind, since a refusal is an answer too; the
    // next check compares it with the case.
    ASSERT_TRUE(until([&] { return source.status().has_value(); })) << c.name;
    EXPECT_EQ(source.status(), c.accepted) << c.name;
    source.drop();
    ASSERT_TRUE(until([&] { return source.finished().has_value(); })) << c.name;
    // A missing answer counts as true here and so fails, which keeps it from passing as a refusal.
    EXPECT_FALSE(source.finished().value_or(true)) << c.name << ": nothing was dropped";
    EXPECT_FALSE(handler_.has<DroppedFile>(id)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::platform
