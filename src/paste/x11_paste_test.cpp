/*
 * Pastes into real X11 windows and checks two things together: the target receives the text, and
 * the earlier clipboard is back afterwards. In the usual course a ClipboardPeer owns the
 * clipboard, a PasteTarget takes the focus, the paste runs, and xclip_read shows what is offered
 * at the end. Other tests make the paste fail before the clipboard is taken, after it is taken, or
 * while waiting for the read. The last two cover the Wayland refusal and the error helpers.
 */
#include "platform/linux/x11_paste.h"

#include <gtest/gtest.h>

#include <utility>

#include "paste/errors/paste_errors.h"
#include "paste/paste_target.h"
#include "platform/linux_clipboard/clipboard_reader.h"
#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

using fixtures::ClipboardPeer;
using fixtures::PasteTarget;
using fixtures::PeerOptions;
using fixtures::xclip_read;
using namespace std::chrono_literals;

// Bytes that depend on their position, zero bytes among them, so that a lost or misplaced piece or
// a cut at a zero shows up in a comparison.
std::string image(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 2654435761u) >> 13);
  return out;
}

// How many targets the clipboard's owner lists now.
std::size_t listed_target_count() {
  auto reader = open_clipboard_reader();
  if (!reader) return 0;
  // The list under test can be very long, so the wait is set far beyond what a slow machine needs.
  reader->target_wait = 10min;
  auto list = materialize_target(*reader, reader->atoms.targets);
  // The target list is an array of 32-bit atoms, hence four bytes for each. A list that can't be
  // read counts as 0.
  return list ? list->bytes.size() / 4 : 0;
}

using X11Paste = fixtures::XServerTest;

// The earlier clipboard is kept within a budget of bytes: the snapshot reads
// the plain text first, then the others in the owner's order, stops at the
// first that would pass the budget and says so, and the transcript is pasted.
// The clipboard comes back with what was kept, in the owner's order.
TEST_F(X11Paste, AClipboardLargerThanAPasteKeepsIsKeptInPartAndThePasteLands) {
  const std::string block = image(64 * 1024);
  // A block is 64 KiB, so 16 make 1 MiB and 1600 make 100 MiB. The text and two images come to a
  // little over 200 MiB; the third image would make 300 and pass the budget of 256.
  const std::size_t hundred_mib = 100 * 16;  // blocks
  ClipboardPeer peer(PeerOptions{.targets = {{"image/png", "image/png", 8, block, hundred_mib},
                                             {"image/bmp", "image/bmp", 8, block, hundred_mib},
                                             {"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
                                             {"image/tiff", "image/tiff", 8, block, hundred_mib}}});
  PasteTarget target;
  ::testing::internal::CaptureStderr();
  // The bytes decide here: no time limit a loaded machine could reach.
  auto pasted = x11_paste_into_target(target.window(), "the transcript", {.target = 10min, .total = 10min});
  // The capture ends before the first assertion, so a failing one can't leave stderr redirected.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(pasted) << pasted.error().full();
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "the transcript");
  EXPECT_EQ(said,
            "Talvo kept 3 of the clipboard's 4 formats while pasting, since the rest would have passed the 256 MiB "
            "a paste keeps.\n");
  // The plain text is read first but is listed third again, in its old place; image/tiff is the
  // one left out.
  EXPECT_EQ(xclip_read("TARGETS").out, "TARGETS\nTIMESTAMP\nimage/png\nimage/bmp\nUTF8_STRING\n");
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier");
  release_kept_clipboard_owner();
}

// An owner that lists more targets than can be read in the snapshot's time
// costs the paste that time only: the snapshot stops, says so, and keeps the
// plain text, which the owner lists last, with the targets read before it stopped.
TEST_F(X11Paste, AClipboardOfTooManyTargetsIsKeptInPartAndThePasteLands) {
  // With the plain text added at the end the owner lists 100001 targets, the total that the
  // message must name.
  constexpr std::size_t kListed = 100'000;
  PeerOptions options;
  for (std::size_t i = 0; i < kListed; ++i) {
    const std::string name = "application/x-many-" + std::to_string(i);
    options.targets.push_back({name, name, 8, "m"});
  }
  options.targets.push_back({"UTF8_STRING", "UTF8_STRING", 8, "earlier"});
  ClipboardPeer peer(std::move(options));
  PasteTarget target;
  ::testing::internal::CaptureStderr();
  // Goes through the general entry point, so the default time limits apply here and not the long
  // ones of the test above.
  auto pasted = paste::paste_into_target(target.window(), "on time");
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(pasted) << pasted.error().full();
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "on time");
  const std::string why = " formats while pasting, since reading the rest would have taken longer than 4 s.\n";
  // How many targets were kept depends on the speed of the machine, so only the text around that
  // number is compared.
  EXPECT_TRUE(said.starts_with("Talvo kept ") && said.ends_with("of the clipboard's 100001" + why)) << said;
  EXPECT_LT(listed_target_count(), kListed);
  // Listed last, this text would be missing if the snapshot simply followed the owner's order
  // until its time ran out.
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier");
  release_kept_clipboard_owner();
}

TEST_F(X11Paste, TargetReadsTheTranscriptAndTheClipboardComesBack) {
  // The three extra bytes make the size odd, so it can't divide evenly into transfer pieces of an
  // even size and the last one is short.
  const std::string png = image(2 * 1024 * 1024 + 3);
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"},
                                             {"image/png", "image/png", 8, png}}});
  PasteTarget target;
  // A new PasteTarget is the active window, so it is also what a shortcut press would capture at
  // this moment.
  EXPECT_EQ(paste::current_paste_target(), target.window());
  const auto start = std::chrono::steady_clock::now();
  // The image is kept through INCR; no limit a loaded machine could reach.
  auto pasted = x11_paste_into_target(target.window(), "Hello from the pill", {.target = 10min, .total = 10min});
  ASSERT_TRUE(pasted) << pasted.error().full();
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "Hello from the pill");
  // The read instant is the owner's delivery to the target, and the wait lasts
  // at least the settle time after the keystrokes.
  EXPECT_GE(*pasted, start);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

  EXPECT_EQ(xclip_read("UTF8_STRING").out, "earlier");
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print two megabytes of image data.
  EXPECT_TRUE(xclip_read("image/png").out == png);
}

TEST_F(X11Paste, PastesInARowKeepTheFirstClipboard) {
  // None: nobody owned CLIPBOARD, and nobody owns it after the pastes.
  const std::optional<std::string> cases[] = {std::nullopt, "earlier"};
  for (const auto& earlier : cases) {
    // Built only for the case with an earlier clipboard; otherwise the selection has no owner when
    // the first paste starts.
    std::optional<ClipboardPeer> peer;
    if (earlier) peer.emplace(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, *earlier}}});
    PasteTarget target;
    for (const char* text : {"one", "two", "three"}) {
      // The same window takes all three pastes, so it is reset to let each read be judged on its
      // own.
      target.reset();
      auto pasted = paste::paste_into_target(target.window(), text);
      ASSERT_TRUE(pasted) << text << ": " << pasted.error().full();
      ASSERT_TRUE(target.wait_for_read()) << text;
      EXPECT_EQ(target.received(), text);
    }
    if (earlier) {
      EXPECT_EQ(xclip_read("TARGETS").out, "TARGETS\nTIMESTAMP\nUTF8_STRING\n");
      // The second and third paste must not take the transcript before them for the user's
      // clipboard; "one" or "two" here would mean that they did.
      EXPECT_EQ(xclip_read("UTF8_STRING").out, *earlier);
    } else {
      // With nothing to put back, the selection has to be given up rather than left holding the
      // last transcript.
      EXPECT_EQ(fixtures::selection_owner("CLIPBOARD"), XCB_NONE);
    }
    release_kept_clipboard_owner();
  }
}

TEST_F(X11Paste, HeldModifierIsBusyUntilReleased) {
  PasteTarget target;
  // A held Shift or Alt would turn Ctrl+V into another shortcut in the target, so the paste has to
  // wait for the release.
  for (const char* key : {"Shift_L", "Control_R", "Alt_L"}) {
    ASSERT_EQ(fixtures::run_program({"xdotool", "keydown", key}).status, 0);
    auto busy = paste::paste_into_target(target.window(), "held");
    ASSERT_FALSE(busy) << key;
    // The type matters more than the text here, because the paste queue keeps a job for another
    // try only on PasteBusy.
    ASSERT_TRUE(busy.error().is<paste::PasteBusy>()) << key;
    EXPECT_EQ(busy.error().find<paste::PasteBusy>()->debug(), "PasteBusy");
    EXPECT_EQ(target.ctrl_v_count(), 0) << "nothing was typed while " << key << " was down";
    // Released within the loop so that the next round tests its own key and not this one still
    // being down.
    ASSERT_EQ(fixtures::run_program({"xdotool", "keyup", key}).status, 0);
  }
  // The same window accepts a paste once no key is held, so a busy answer leaves nothing behind
  // that blocks the next one.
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
  // The restoration worked, so the error must describe the paste alone.
  EXPECT_FALSE(pasted.error().is<paste::ClipboardRestoreFailed>());
  // The keystrokes did go out once; the failure is the missing read and not the typing.
  EXPECT_EQ(target.ctrl_v_count(), 1);
  // The lower bound shows that the target got its full second, and the upper one leaves room for
  // the restoration and a slow machine.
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
  // Joined before the first assertion: ASSERT_TRUE returns from the test on failure, and
  // destroying a thread that is still joinable ends the program.
  manager.join();
  ASSERT_TRUE(pasted) << pasted.error().full();
  // The window itself got nothing, so the success above can only come from the other reader.
  EXPECT_FALSE(target.received());
}

TEST_F(X11Paste, TargetProblemsAreReportedBeforeTheClipboardIsTouched) {
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "untouched"}}});
  PasteTarget target;
  // Created second, this window takes the focus away from `target`, which makes the first paste
  // below fail.
  PasteTarget other;  // now the focused, active one

  auto moved = paste::paste_into_target(target.window(), "text");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "focus changed");

  // 0 is kNoTarget, the value for a shortcut pressed while no window had the focus.
  auto none = paste::paste_into_target(0, "text");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "no X11 paste target; use Copy to copy the transcript");

  target.destroy();
  // The id is still known after the window is gone, as with a target closed between the shortcut
  // press and the paste.
  auto closed = paste::paste_into_target(target.window(), "text");
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().message(), "paste target closed before automatic paste");
  // The message is a context layer over one underlying error, which stays available as a cause.
  EXPECT_EQ(closed.error().causes().size(), 1u);

  // All three failures came before the hand-off, so the peer has owned the selection throughout.
  EXPECT_FALSE(peer.lost_ownership());
  EXPECT_EQ(other.ctrl_v_count(), 0);
}

TEST_F(X11Paste, FocusLostWhileTheClipboardIsKeptStillRestoresIt) {
  // Declared before the peer, whose callback holds a reference to it; the peer is then also
  // destroyed first.
  PasteTarget target;
  // The user switches to another window while the old clipboard is being read:
  // after the focus check before the hand-off, before the keystrokes.
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "slow owner's text"}},
                                 .on_request = [&target, switched = false]() mutable {
                                   // exchange returns the old flag and sets it, so only the first
                                   // request switches windows and later ones return here.
                                   if (std::exchange(switched, true)) return;
                                   target.set_active(0x200001);
                                 }});
  auto pasted = paste::paste_into_target(target.window(), "too late");
  ASSERT_FALSE(pasted);
  EXPECT_EQ(pasted.error().message(), "focus changed");
  EXPECT_EQ(target.ctrl_v_count(), 0);
  // Here the failure comes after the hand-off, unlike a focus change noticed at the start, so the
  // clipboard really has to be put back.
  EXPECT_TRUE(peer.saw_ownership_lost()) << "the clipboard had been taken";
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "slow owner's text");
}

TEST_F(X11Paste, KeymapWithoutTheKeys) {
  struct Case {
    std::uint32_t removed_keysym;
    std::string message;
  };
  // 0xffe3 is the keysym of the left Control key and 0x76 that of a small v.
  const Case cases[] = {{0xffe3, "X11 keymap has no Control key"}, {0x76, "X11 keymap has no V key"}};
  PasteTarget target;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto original = read_keyboard_map(c);
  ASSERT_TRUE(original);
  for (const Case& k : cases) {
    // Each case edits a fresh copy, so the keys removed for one case are present again in the
    // next.
    KeyboardMap map = *original;
    for (std::uint32_t& sym : map.keysyms) {
      // 0xffe4 is the right Control key. It is cleared together with the left one, as the expected
      // message speaks of no Control key at all.
      if (sym == k.removed_keysym || (k.removed_keysym == 0xffe3 && sym == 0xffe4)) sym = 0;
    }
    // The map is a flat array with a fixed number of keysyms for each keycode, so the division
    // gives the number of keycodes. Keycodes 8 to 255 with 7 keysyms each are 1736 entries, or 248
    // rows, which fits in 8 bits.
    const auto rows = static_cast<std::uint8_t>(map.keysyms.size() / map.keysyms_per_keycode);
    xcb_change_keyboard_mapping(c, rows, map.min_keycode, map.keysyms_per_keycode, map.keysyms.data());
    // The request is only queued by xcb, so the server must have handled it before the paste reads
    // the keymap.
    fixtures::sync(c);
    auto pasted = paste::paste_into_target(target.window(), "text");
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message(), k.message);
    const auto rows_back = static_cast<std::uint8_t>(original->keysyms.size() / original->keysyms_per_keycode);
    // The keymap belongs to the server and not to this connection, so the change would outlast it
    // unless the original is written back.
    xcb_change_keyboard_mapping(c, rows_back, original->min_keycode, original->keysyms_per_keycode,
                                original->keysyms.data());
    fixtures::sync(c);
  }
  xcb_disconnect(c);
  // Both missing keys are noticed before any keystroke is sent, so not even half a shortcut
  // reaches the window.
  EXPECT_EQ(target.ctrl_v_count(), 0);
}

TEST_F(X11Paste, WaylandSessionNeedsTheWaylandTarget) {
  // Makes the session count as Wayland from here on, although the test's X server is still
  // running.
  setenv("WAYLAND_DISPLAY", "wayland-7", 1);
  EXPECT_EQ(paste::current_paste_target(), paste::kWaylandTarget);
  // Neither "no window" nor an X11 window id is accepted in place of kWaylandTarget.
  for (std::uint32_t target : {0u, 0x400001u}) {
    auto pasted = paste::paste_into_target(target, "text");
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message(), "no Wayland paste target; use Copy to copy the transcript");
  }
}

TEST(PasteErrors, RestoreFailureAloneIsMarkedAndAPasteFailureWins) {
  // Two layers, so the test can tell marking the innermost one from marking the message on top.
  const base::Error restore =
      base::Error("X11 error 3").context("could not verify the X11 clipboard before restoration");
  const base::Error marked = paste::as_restore_failure(restore);
  // The mark sits below the context layer, so this also shows that is() looks through the whole
  // chain.
  EXPECT_TRUE(marked.is<paste::ClipboardRestoreFailed>());
  // Marking changes the type only; the user must read the same texts as before.
  EXPECT_EQ(marked.full(), restore.full());

  const base::Error paste_failure =
      base::Error("the X11 server rejected XTest input").context("paste injection failed");
  const base::Error both = paste::paste_and_restore_failed(paste_failure, restore);
  EXPECT_FALSE(both.is<paste::ClipboardRestoreFailed>()) << "the user must get the not-pasted state with Copy";
  EXPECT_EQ(both.message(),
            "paste injection failed; the earlier clipboard could not be restored either "
            "(could not verify the X11 clipboard before restoration: X11 error 3)");
  // Only the paste failure's cause stays a layer of its own; the restoration's texts are all
  // folded into the message.
  EXPECT_EQ(both.causes(), std::vector<std::string>{"the X11 server rejected XTest input"});
}

}  // namespace
}  // namespace talvo::platform
