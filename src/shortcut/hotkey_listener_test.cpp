#include "shortcut/hotkey_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::shortcut {
namespace {

using namespace std::chrono_literals;
using fixtures::run_program;

std::string describe(const HotkeyEvent& e) {
  struct {
    std::string operator()(const Pressed& p) { return "Pressed " + std::to_string(p.target); }
    std::string operator()(const PasteLast& p) { return "PasteLast " + std::to_string(p.target); }
    std::string operator()(const Released&) { return "Released"; }
    std::string operator()(const Cancelled&) { return "Cancelled"; }
    std::string operator()(const Unavailable& u) { return "Unavailable " + u.text; }
  } visit;
  return std::visit(visit, e);
}

class Listener : public fixtures::XServerTest {
 protected:
  void SetUp() override {
    fixtures::XServerTest::SetUp();
    if (HasFatalFailure()) return;
    target_.emplace();
  }
  void TearDown() override {
    listener_.reset();
    target_.reset();
  }

  void start(Shortcut initial = Shortcut::default_shortcut()) {
    auto [tx, rx] = base::channel<HotkeyEvent>();
    events_.emplace(std::move(rx));
    listener_.emplace(spawn_push_to_talk_thread(std::move(tx), initial));
    // A rebind to the current shortcut is answered once the grabs are in place.
    ASSERT_TRUE(rebind_push_to_talk(*listener_, initial));
  }

  // Every event that arrives within `quiet` of the previous one.
  std::vector<std::string> drain(std::chrono::milliseconds quiet = 250ms) {
    std::vector<std::string> out;
    while (auto e = events_->recv_for(quiet)) out.push_back(describe(*e));
    return out;
  }

  static void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(run_program(args).status, 0);
  }

  std::string window() const { return std::to_string(target_->window()); }

  std::optional<fixtures::PasteTarget> target_;
  std::optional<base::Receiver<HotkeyEvent>> events_;
  std::optional<HotkeyListener> listener_;
};

TEST_F(Listener, HeldShortcutGivesOnePressAndOneRelease) {
  start();
  xdotool({"keydown", "ctrl+shift+space"});
  std::this_thread::sleep_for(900ms);  // past the server's auto-repeat delay
  xdotool({"keyup", "space"});
  xdotool({"keyup", "ctrl+shift"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
}

TEST_F(Listener, ReleasingAModifierFirstEndsThePressUntilEverythingWasUp) {
  start();
  xdotool({"keydown", "ctrl+shift+space"});
  xdotool({"keyup", "ctrl"});
  xdotool({"keydown", "ctrl"});
  xdotool({"keyup", "space"});
  xdotool({"keydown", "space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
  xdotool({"keyup", "ctrl+shift+space"});
  xdotool({"key", "ctrl+shift+space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
}

TEST_F(Listener, EscapeCancelsOnce) {
  start();
  xdotool({"keydown", "ctrl+shift+space"});
  xdotool({"keydown", "Escape"});
  xdotool({"keyup", "Escape"});
  xdotool({"keyup", "ctrl+shift+space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Cancelled"}));

  // Nothing held: an Escape held down is reported once.
  xdotool({"keydown", "Escape"});
  std::this_thread::sleep_for(100ms);
  xdotool({"keyup", "Escape"});
  EXPECT_EQ(drain(), std::vector<std::string>{"Cancelled"});
}

TEST_F(Listener, LockKeysDoNotStopTheShortcut) {
  start();
  for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
    xdotool({"key", lock});  // on
    xdotool({"key", "ctrl+shift+space"});
    EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"})) << lock;
    xdotool({"key", lock});  // off again
  }
}

TEST_F(Listener, PasteLastCarriesTheActiveWindow) {
  start();
  xdotool({"key", "ctrl+shift+v"});
  EXPECT_EQ(drain(), std::vector<std::string>{"PasteLast " + window()});
}

TEST_F(Listener, CapturingReportsNoPresses) {
  start();
  listener_->capturing().store(true);
  xdotool({"key", "ctrl+shift+space"});
  xdotool({"key", "ctrl+shift+v"});
  xdotool({"keydown", "Escape"});
  xdotool({"keyup", "Escape"});
  EXPECT_EQ(drain(), std::vector<std::string>{"Cancelled"});
  listener_->capturing().store(false);
  xdotool({"key", "ctrl+shift+space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
}

TEST_F(Listener, PasteLastTakenByAnotherClient) {
  // Another client holds Ctrl+Shift+V before the listener starts.
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  auto map = platform::read_keyboard_map(other);
  ASSERT_TRUE(map);
  const std::array<std::uint32_t, 1> v = {0x76};
  const auto codes = platform::keycodes_for_keysyms(*map, v);
  ASSERT_FALSE(codes.empty());
  xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, codes.front(), XCB_GRAB_MODE_ASYNC,
               XCB_GRAB_MODE_ASYNC);
  fixtures::sync(other);

  start();
  EXPECT_EQ(drain(), std::vector<std::string>{
                         "Unavailable Could not reserve Ctrl + Shift + V for Paste last: Another app owns this shortcut"});
  xdotool({"key", "ctrl+shift+space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
  xcb_disconnect(other);
}

TEST_F(Listener, RebindMovesTheGrab) {
  start();
  Shortcut next = *Shortcut::create("k", true, true, false, false);
  ASSERT_TRUE(rebind_push_to_talk(*listener_, next));
  EXPECT_EQ(listener_->shortcut(), next);
  xdotool({"key", "ctrl+shift+space"});
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));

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
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  auto map = platform::read_keyboard_map(other);
  ASSERT_TRUE(map);
  const std::array<std::uint32_t, 1> j = {0x6a};
  const auto codes = platform::keycodes_for_keysyms(*map, j);
  ASSERT_FALSE(codes.empty());
  xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes.front(), XCB_GRAB_MODE_ASYNC,
               XCB_GRAB_MODE_ASYNC);
  fixtures::sync(other);

  start();
  auto result = rebind_push_to_talk(*listener_, *Shortcut::create("j", true, true, false, false));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Another app owns this shortcut");
  EXPECT_EQ(listener_->shortcut(), Shortcut::default_shortcut());
  xdotool({"key", "ctrl+shift+space"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
  xcb_disconnect(other);
}

TEST_F(Listener, PushToTalkTakenAtStartCanBeRebound) {
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  auto map = platform::read_keyboard_map(other);
  ASSERT_TRUE(map);
  const std::array<std::uint32_t, 1> space = {0x20};
  xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
               platform::keycodes_for_keysyms(*map, space).front(), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  fixtures::sync(other);

  auto [tx, rx] = base::channel<HotkeyEvent>();
  events_.emplace(std::move(rx));
  listener_.emplace(spawn_push_to_talk_thread(std::move(tx), Shortcut::default_shortcut()));
  EXPECT_EQ(drain(), std::vector<std::string>{"Unavailable Another app owns this shortcut"});
  ASSERT_TRUE(rebind_push_to_talk(*listener_, *Shortcut::create("k", true, true, false, false)));
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_EQ(drain(), (std::vector<std::string>{"Pressed " + window(), "Released"}));
  xcb_disconnect(other);
}

TEST_F(Listener, WithoutADisplayTheUserIsTold) {
  xvfb_.stop();
  auto [tx, rx] = base::channel<HotkeyEvent>();
  HotkeyListener listener = spawn_push_to_talk_thread(std::move(tx), Shortcut::default_shortcut());
  auto event = rx.recv_for(5s);
  ASSERT_TRUE(event);
  EXPECT_EQ(describe(*event), "Unavailable Could not reserve the shortcut through X11. Click the Talvo indicator.");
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
