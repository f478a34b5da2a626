#include "shortcut/hotkey_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "paste/errors/paste_errors.h"
#include "paste/paste_target.h"
#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::shortcut {
namespace {

using namespace std::chrono_literals;
using fixtures::run_program;

// Only guards against a hang: every wait below ends on the event it waits for.
constexpr auto kHang = 20s;

// "Pressed <window>" when the target is the test's active window, so that tables can name it.
std::string describe(const HotkeyEvent& e, std::uint32_t window) {
  struct {
    std::uint32_t window;
    std::string target(std::uint32_t t) const { return t == window ? "<window>" : std::to_string(t); }
    std::string operator()(const Pressed& p) const { return "Pressed " + target(p.target); }
    std::string operator()(const PasteLast& p) const { return "PasteLast " + target(p.target); }
    std::string operator()(const Released&) const { return "Released"; }
    std::string operator()(const Cancelled&) const { return "Cancelled"; }
    std::string operator()(const Unavailable& u) const { return "Unavailable " + u.text; }
  } visit{window};
  return std::visit(visit, e);
}

std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

void xdotool(std::string_view line) {
  auto args = words(line);
  args.insert(args.begin(), "xdotool");
  // xdotool closes its display, which waits for the server, before it exits.
  ASSERT_EQ(run_program(args).status, 0) << line;
}

std::vector<std::uint8_t> keycodes_of(std::uint32_t keysym) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto map = platform::read_keyboard_map(c);
  xcb_disconnect(c);
  const std::array<std::uint32_t, 1> syms = {keysym};
  return map ? platform::keycodes_for_keysyms(*map, syms) : std::vector<std::uint8_t>{};
}

// Another client that holds a key grab on the root window while it lives.
class GrabElsewhere {
 public:
  GrabElsewhere(std::uint32_t keysym, std::uint16_t mask) : conn_(xcb_connect(nullptr, nullptr)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const auto codes = keycodes_of(keysym);
    if (!codes.empty()) xcb_grab_key(conn_, 1, root, mask, codes.front(), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    fixtures::sync(conn_);
  }
  ~GrabElsewhere() { xcb_disconnect(conn_); }

 private:
  xcb_connection_t* conn_;
};

// A window that takes the keyboard focus and keeps the keycode of every key press it gets.
class KeyLog {
 public:
  KeyLog() : conn_(xcb_connect(nullptr, nullptr)) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
    window_ = xcb_generate_id(conn_);
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    xcb_map_window(conn_, window_);
    xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    fixtures::sync(conn_);
    thread_ = std::thread([this] { read(); });
  }
  ~KeyLog() {
    // A message to itself ends the reading thread's wait.
    xcb_client_message_event_t bye{};
    bye.response_type = XCB_CLIENT_MESSAGE;
    bye.format = 32;
    bye.window = window_;
    xcb_send_event(conn_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&bye));
    xcb_flush(conn_);
    thread_.join();
    xcb_disconnect(conn_);
  }

  // The presses the window got before the first press of `marker`.
  std::vector<std::uint8_t> presses_before(std::uint8_t marker) {
    std::unique_lock lock(lock_);
    changed_.wait_for(lock, kHang, [&] { return std::ranges::find(presses_, marker) != presses_.end(); });
    return {presses_.begin(), std::ranges::find(presses_, marker)};
  }

 private:
  void read() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(conn_)) {
      const std::uint8_t kind = event->response_type & 0x7F;
      if (kind == XCB_KEY_PRESS) {
        std::lock_guard guard(lock_);
        presses_.push_back(reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
        changed_.notify_all();
      }
      std::free(event);
      if (kind == XCB_CLIENT_MESSAGE) return;
    }
  }

  xcb_connection_t* conn_;
  xcb_window_t window_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> presses_;
  std::thread thread_;
};

class Listener : public fixtures::XServerTest {
 protected:
  void SetUp() override {
    fixtures::XServerTest::SetUp();
    if (HasFatalFailure()) return;
    target_.emplace();
  }
  void TearDown() override {
    if (listener_ && !HasFailure()) {
      // Whatever the keys did has been reported once a request is answered.
      settle();
      EXPECT_FALSE(events_->try_recv().has_value()) << "an event nobody expected";
    }
    listener_.reset();
    target_.reset();
  }

  void spawn(Shortcut initial = Shortcut::default_shortcut()) {
    auto [tx, rx] = base::channel<HotkeyEvent>();
    events_.emplace(std::move(rx));
    listener_.emplace(spawn_push_to_talk_thread(std::move(tx), initial));
  }
  void start(Shortcut initial = Shortcut::default_shortcut()) {
    spawn(initial);
    settle();
  }
  // A rebind to the current shortcut: its answer comes after the listener has
  // handled every key event and flag change made before it.
  void settle() { ASSERT_TRUE(rebind_push_to_talk(*listener_, listener_->shortcut())); }

  // The next `count` events, in order.
  std::vector<std::string> next_events(std::size_t count) {
    std::vector<std::string> out;
    while (out.size() < count) {
      auto e = events_->recv_for(kHang);
      if (!e) break;
      out.push_back(describe(*e, target_->window()));
    }
    return out;
  }
  void expect_events(const std::vector<std::string>& expected) { EXPECT_EQ(next_events(expected.size()), expected); }

  // A line of xdotool words; "hold", which keeps the keys down past the
  // server's auto-repeat delay (660 ms); or one of the listener steps
  // "capturing on", "capturing off" and "settle".
  void act(std::string_view step) {
    if (step == "hold") {
      std::this_thread::sleep_for(900ms);
    } else if (step == "capturing on" || step == "capturing off") {
      listener_->capturing().store(step == "capturing on");
    } else if (step == "settle") {
      settle();
    } else {
      xdotool(step);
    }
  }

  std::optional<fixtures::PasteTarget> target_;
  std::optional<base::Receiver<HotkeyEvent>> events_;
  std::optional<HotkeyListener> listener_;
};

struct Script {
  std::string name;
  std::vector<std::string_view> steps;
  std::vector<std::string> events;
};
void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

const Script kScripts[] = {
    {"HeldWithAutoRepeat",
     {"keydown ctrl+shift+space", "hold", "keyup space", "keyup ctrl+shift"},
     {"Pressed <window>", "Released"}},
    {"ModifierLetGoFirstNeedsEverythingUpBeforeTheNextPress",
     {"keydown ctrl+shift+space", "keyup ctrl", "keydown ctrl", "keyup space", "keydown space",
      "keyup ctrl+shift+space", "settle", "key ctrl+shift+space"},
     {"Pressed <window>", "Released", "Pressed <window>", "Released"}},
    {"EscapeWhileHeldCancelsOnce",
     {"keydown ctrl+shift+space", "keydown Escape", "keyup Escape", "keyup ctrl+shift+space"},
     {"Pressed <window>", "Cancelled"}},
    {"EscapeHeldDownWithNothingHeldCancelsOnce",
     {"keydown Escape", "hold", "keyup Escape"},
     {"Cancelled"}},
    {"EscapeTappedTwiceCancelsTwice",
     {"key Escape", "settle", "key Escape"},
     {"Cancelled", "Cancelled"}},
    {"CapsLockOn", {"key Caps_Lock", "key ctrl+shift+space", "key Caps_Lock"}, {"Pressed <window>", "Released"}},
    {"NumLockOn", {"key Num_Lock", "key ctrl+shift+space", "key Num_Lock"}, {"Pressed <window>", "Released"}},
    {"PasteLastCarriesTheActiveWindow", {"key ctrl+shift+v"}, {"PasteLast <window>"}},
    {"CapturingReportsOnlyEscape",
     {"capturing on", "settle", "key ctrl+shift+space", "key ctrl+shift+v", "key Escape", "capturing off", "settle",
      "key ctrl+shift+space"},
     {"Cancelled", "Pressed <window>", "Released"}},
    {"PressHeldWhenCapturingStartsStillEnds",
     {"keydown ctrl+shift+space", "capturing on", "settle", "keyup ctrl+shift+space", "capturing off"},
     {"Pressed <window>", "Released"}},
};

class Scripted : public Listener, public testing::WithParamInterface<Script> {};

TEST_P(Scripted, ReportsTheEvents) {
  start();
  for (std::string_view step : GetParam().steps) {
    act(step);
    if (HasFatalFailure()) return;
  }
  expect_events(GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Keys, Scripted, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& info) { return info.param.name; });

// However the user lets go of a shortcut, the keys still down after it belong
// to the listener until they are all up: none of them, nor its auto-repeat,
// reaches the focused window.
struct LetGo {
  std::string name;
  std::string_view shortcut;  // xdotool's name of the combination
  std::string_view first;     // the keys released first
  std::uint32_t held;         // the keysym still down, which repeats
  std::vector<std::string> events;
};
void PrintTo(const LetGo& l, std::ostream* out) { *out << l.name; }

const LetGo kLetGo[] = {
    {"ModifiersFirst", "ctrl+shift+space", "keyup ctrl+shift", 0x20, {"Pressed <window>", "Released"}},
    {"ControlFirst", "ctrl+shift+space", "keyup ctrl", 0x20, {"Pressed <window>", "Released"}},
    {"PasteLastModifiersFirst", "ctrl+shift+v", "keyup ctrl+shift", 0x76, {"PasteLast <window>"}},
};

class HeldKey : public Listener, public testing::WithParamInterface<LetGo> {};

TEST_P(HeldKey, NeverReachesTheFocusedWindow) {
  start();
  KeyLog log;
  const auto held = keycodes_of(GetParam().held);
  const auto marker = keycodes_of(0x61);  // a
  ASSERT_FALSE(held.empty());
  ASSERT_FALSE(marker.empty());
  act("keydown " + std::string(GetParam().shortcut));
  act(GetParam().first);
  expect_events(GetParam().events);
  // The key is still down and repeats; then everything is up and a marker key goes to the window.
  act("hold");
  act("keyup " + std::string(GetParam().shortcut));
  act("key a");
  for (std::uint8_t key : log.presses_before(marker.front())) EXPECT_THAT(held, testing::Not(testing::Contains(key)));
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKey, testing::ValuesIn(kLetGo),
                         [](const testing::TestParamInfo<LetGo>& info) { return info.param.name; });

// Keys that a paste synthesises while the listener still holds the keyboard
// would reach the listener, not the target: the paste waits until the keys are up.
TEST_F(Listener, PasteWaitsWhileTheShortcutKeyIsStillDown) {
  start();
  act("keydown ctrl+shift+space");
  act("keyup ctrl+shift");
  expect_events({"Pressed <window>", "Released"});
  auto busy = paste::paste_into_target(target_->window(), "later");
  ASSERT_FALSE(busy);
  EXPECT_TRUE(busy.error().is<paste::PasteBusy>()) << busy.error().full();
  EXPECT_EQ(target_->ctrl_v_count(), 0);
  act("keyup space");
  settle();
  auto pasted = paste::paste_into_target(target_->window(), "now");
  ASSERT_TRUE(pasted) << pasted.error().full();
  EXPECT_EQ(target_->received(), "now");
  platform::release_kept_clipboard_owner();
}

TEST_F(Listener, PasteLastTakenByAnotherClient) {
  GrabElsewhere other(0x76, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
  start();
  expect_events({"Unavailable Could not reserve Ctrl + Shift + V for Paste last: Another app owns this shortcut"});
  act("key ctrl+shift+space");
  expect_events({"Pressed <window>", "Released"});
}

TEST_F(Listener, RebindMovesTheGrab) {
  start();
  Shortcut next = *Shortcut::create("k", true, true, false, false);
  ASSERT_TRUE(rebind_push_to_talk(*listener_, next));
  EXPECT_EQ(listener_->shortcut(), next);
  act("key ctrl+shift+space");
  act("key ctrl+alt+k");
  expect_events({"Pressed <window>", "Released"});

  Shortcut upper = next;
  upper.key = "K";  // a stored upper-case letter on the same key
  Shortcut reserved = *Shortcut::create("v", true, false, true, false);
  Shortcut shift_only;
  shift_only.shift = true;
  shift_only.key = "a";
  const std::pair<Shortcut, std::string> refused[] = {
      {upper, "These keys map to the current shortcut. Choose different keys."},
      {reserved, "This shortcut is reserved for Paste last."},
      {shift_only, "Include Ctrl, Alt, or the system modifier with a key."},
  };
  for (const auto& [shortcut, message] : refused) {
    auto result = rebind_push_to_talk(*listener_, shortcut);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), message);
    EXPECT_EQ(listener_->shortcut(), next);
  }
}

TEST_F(Listener, RebindToAComboHeldElsewhereKeepsTheOldOne) {
  GrabElsewhere other(0x6a, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
  start();
  auto result = rebind_push_to_talk(*listener_, *Shortcut::create("j", true, true, false, false));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Another app owns this shortcut");
  EXPECT_EQ(listener_->shortcut(), Shortcut::default_shortcut());
  act("key ctrl+shift+space");
  expect_events({"Pressed <window>", "Released"});
}

TEST_F(Listener, PushToTalkTakenAtStartCanBeRebound) {
  GrabElsewhere other(0x20, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
  spawn();
  expect_events({"Unavailable Another app owns this shortcut"});
  ASSERT_TRUE(rebind_push_to_talk(*listener_, *Shortcut::create("k", true, true, false, false)));
  act("key ctrl+alt+k");
  expect_events({"Pressed <window>", "Released"});
}

TEST_F(Listener, WithoutADisplayTheUserIsTold) {
  xvfb_.stop();
  auto [tx, rx] = base::channel<HotkeyEvent>();
  HotkeyListener listener = spawn_push_to_talk_thread(std::move(tx), Shortcut::default_shortcut());
  auto event = rx.recv_for(kHang);
  ASSERT_TRUE(event);
  EXPECT_EQ(describe(*event, 0), "Unavailable Could not reserve the shortcut through X11. Click the Talvo indicator.");
  auto result = rebind_push_to_talk(listener, *Shortcut::create("k", true, true, false, false));
  ASSERT_FALSE(result);
  // Depending on whether the thread has ended yet, its request channel or its reply is gone.
  EXPECT_THAT(result.error().message(),
              testing::AnyOf("The shortcut listener stopped. Restart Talvo.", "The shortcut listener stopped"));
}

TEST(WaylandListener, TheDesktopOwnsTheShortcut) {
  setenv("WAYLAND_DISPLAY", "wayland-3", 1);
  auto [tx, rx] = base::channel<HotkeyEvent>();
  HotkeyListener listener = spawn_push_to_talk_thread(std::move(tx), Shortcut::default_shortcut());
  EXPECT_TRUE(rebind_push_to_talk(listener, Shortcut::default_shortcut()));
  auto other = rebind_push_to_talk(listener, *Shortcut::create("k", true, true, false, false));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(),
            "Your desktop controls the Wayland shortcut. Change it in desktop shortcut settings.");
  EXPECT_EQ(listener.shortcut(), Shortcut::default_shortcut());
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace talvo::shortcut
