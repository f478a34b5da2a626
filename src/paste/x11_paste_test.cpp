#include "platform/linux/x11_paste.h"

#include <gtest/gtest.h>

#include <utility>

#include "paste/errors/paste_errors.h"
#include "paste/paste_target.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

using fixtures::ClipboardPeer;
using fixtures::PasteTarget;
using fixtures::PeerOptions;
using fixtures::xclip_read;
using namespace std::chrono_literals;

std::string image(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 2654435761u) >> 13);
  return out;
}

using X11Paste = fixtures::XServerTest;

TEST_F(X11Paste, TargetReadsTheTranscriptAndTheClipboardComesBack) {
  const std::string png = image(2 * 1024 * 1024 + 3);
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
                                             {"image/png", "image/png", 8, png}}});
  PasteTarget target;
  EXPECT_EQ(paste::current_paste_target(), target.window());
  const auto start = std::chrono::steady_clock::now();
  // The image is kept through INCR; no limit a loaded machine could reach.
  auto pasted = x11_paste_into_target(target.window(), "Hello from the pill", 10min);
  ASSERT_TRUE(pasted) << pasted.error().full();
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "Hello from the pill");
  // The read instant is the owner's delivery to the target, and the wait lasts
  // at least the settle time after the keystrokes.
  EXPECT_GE(*pasted, start);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

  EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier");
  EXPECT_TRUE(xclip_read("image/png").out == png);
}

TEST_F(X11Paste, PastesInARowKeepTheFirstClipboard) {
  // None: nobody owned CLIPBOARD, and nobody owns it after the pastes.
  const std::optional<std::string> cases[] = {std::nullopt, "earlier"};
  for (const auto& earlier : cases) {
    std::optional<ClipboardPeer> peer;
    if (earlier) peer.emplace(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, *earlier}}});
    PasteTarget target;
    for (const char* text : {"one", "two", "three"}) {
      target.reset();
      auto pasted = paste::paste_into_target(target.window(), text);
      ASSERT_TRUE(pasted) << text << ": " << pasted.error().full();
      ASSERT_TRUE(target.wait_for_read()) << text;
      EXPECT_EQ(target.received(), text);
    }
    if (earlier) {
      EXPECT_EQ(xclip_read("TARGETS").out, "TARGETS\nTIMESTAMP\nUTF8_STRING\n");
      EXPECT_EQ(xclip_read("UTF8_STRING").out, *earlier);
    } else {
      EXPECT_EQ(fixtures::selection_owner("CLIPBOARD"), XCB_NONE);
    }
    release_kept_clipboard_owner();
  }
}

TEST_F(X11Paste, HeldModifierIsBusyUntilReleased) {
  PasteTarget target;
  for (const char* key : {"Shift_L", "Control_R", "Alt_L"}) {
    ASSERT_EQ(fixtures::run_program({"xdotool", "keydown", key}).status, 0);
    auto busy = paste::paste_into_target(target.window(), "held");
    ASSERT_FALSE(busy) << key;
    EXPECT_TRUE(busy.error().is<paste::PasteBusy>()) << key;
    EXPECT_EQ(target.ctrl_v_count(), 0) << "nothing was typed while " << key << " was down";
    ASSERT_EQ(fixtures::run_program({"xdotool", "keyup", key}).status, 0);
  }
  auto pasted = paste::paste_into_target(target.window(), "released");
  ASSERT_TRUE(pasted) << pasted.error().full();
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "released");
}

TEST_F(X11Paste, TargetThatNeverReadsFailsAfterOneSecondAndTheClipboardIsRestored) {
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "keep me"}}});
  PasteTarget target(/*reads=*/false);
  const auto start = std::chrono::steady_clock::now();
  auto pasted = paste::paste_into_target(target.window(), "lost");
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error().message(), "the app did not read the transcript");
  EXPECT_FALSE(pasted.error().is<paste::ClipboardRestoreFailed>());
  EXPECT_EQ(target.ctrl_v_count(), 1);
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 3s);
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "keep me");
}

TEST_F(X11Paste, AnotherReaderCountsWhenTheTargetNeverReads) {
  PasteTarget target(/*reads=*/false);
  // A clipboard manager that keeps reading whatever is offered while the paste waits.
  std::atomic<bool> done = false;
  std::thread manager([&done] {
    while (!done) {
      fixtures::xclip_read("UTF8_STRING");
      std::this_thread::sleep_for(20ms);
    }
  });
  auto pasted = paste::paste_into_target(target.window(), "for the manager");
  done = true;
  manager.join();
  ASSERT_TRUE(pasted) << pasted.error().full();
  EXPECT_FALSE(target.received());
}

TEST_F(X11Paste, TargetProblemsAreReportedBeforeTheClipboardIsTouched) {
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "untouched"}}});
  PasteTarget target;
  PasteTarget other;  // now the focused, active one

  auto moved = paste::paste_into_target(target.window(), "text");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "focus changed");

  auto none = paste::paste_into_target(0, "text");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "no X11 paste target; use Copy to copy the transcript");

  target.destroy();
  auto closed = paste::paste_into_target(target.window(), "text");
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().message(), "paste target closed before automatic paste");
  EXPECT_EQ(closed.error().causes().size(), 1u);

  EXPECT_FALSE(peer.lost_ownership());
  EXPECT_EQ(other.ctrl_v_count(), 0);
}

TEST_F(X11Paste, FocusLostWhileTheClipboardIsKeptStillRestoresIt) {
  PasteTarget target;
  // The user switches to another window while the old clipboard is being read:
  // after the focus check before the hand-off, before the keystrokes.
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "slow owner's text"}},
                                 .on_request = [&target, switched = false]() mutable {
                                   if (std::exchange(switched, true)) return;
                                   target.set_active(0x200001);
                                 }});
  auto pasted = paste::paste_into_target(target.window(), "too late");
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error().message(), "focus changed");
  EXPECT_EQ(target.ctrl_v_count(), 0);
  EXPECT_TRUE(peer.saw_ownership_lost()) << "the clipboard had been taken";
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "slow owner's text");
}

TEST_F(X11Paste, KeymapWithoutTheKeys) {
  struct Case {
    std::uint32_t removed_keysym;
    std::string message;
  };
  const Case cases[] = {{0xffe3, "X11 keymap has no Control key"}, {0x76, "X11 keymap has no V key"}};
  PasteTarget target;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto original = read_keyboard_map(c);
  ASSERT_TRUE(original);
  for (const Case& k : cases) {
    KeyboardMap map = *original;
    for (std::uint32_t& sym : map.keysyms) {
      if (sym == k.removed_keysym || (k.removed_keysym == 0xffe3 && sym == 0xffe4)) sym = 0;
    }
    const auto rows = static_cast<std::uint8_t>(map.keysyms.size() / map.keysyms_per_keycode);
    xcb_change_keyboard_mapping(c, rows, map.min_keycode, map.keysyms_per_keycode, map.keysyms.data());
    fixtures::sync(c);
    auto pasted = paste::paste_into_target(target.window(), "text");
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message(), k.message);
    const auto rows_back = static_cast<std::uint8_t>(original->keysyms.size() / original->keysyms_per_keycode);
    xcb_change_keyboard_mapping(c, rows_back, original->min_keycode, original->keysyms_per_keycode,
                                original->keysyms.data());
    fixtures::sync(c);
  }
  xcb_disconnect(c);
  EXPECT_EQ(target.ctrl_v_count(), 0);
}

TEST_F(X11Paste, WaylandSessionNeedsTheWaylandTarget) {
  setenv("WAYLAND_DISPLAY", "wayland-7", 1);
  EXPECT_EQ(paste::current_paste_target(), paste::kWaylandTarget);
  for (std::uint32_t target : {0u, 0x400001u}) {
    auto pasted = paste::paste_into_target(target, "text");
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message(), "no Wayland paste target; use Copy to copy the transcript");
  }
}

TEST(PasteErrors, RestoreFailureAloneIsMarkedAndAPasteFailureWins) {
  const base::Error restore =
      base::Error("X11 error 3").context("could not verify the X11 clipboard before restoration");
  const base::Error marked = paste::as_restore_failure(restore);
  EXPECT_TRUE(marked.is<paste::ClipboardRestoreFailed>());
  EXPECT_EQ(marked.full(), restore.full());

  const base::Error paste_failure =
      base::Error("the X11 server rejected XTest input").context("paste injection failed");
  const base::Error both = paste::paste_and_restore_failed(paste_failure, restore);
  EXPECT_FALSE(both.is<paste::ClipboardRestoreFailed>()) << "the user must get the not-pasted state with Copy";
  EXPECT_EQ(both.message(),
            "paste injection failed; the earlier clipboard could not be restored either "
            "(could not verify the X11 clipboard before restoration: X11 error 3)");
  EXPECT_EQ(both.causes(), std::vector<std::string>{"the X11 server rejected XTest input"});
}

}  // namespace
}  // namespace talvo::platform
