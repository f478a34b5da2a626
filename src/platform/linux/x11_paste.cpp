/*
 * Pastes text into one X11 window by offering it on the clipboard, typing Ctrl+V through XTest and
 * waiting for the text to be read. x11_paste_into_target makes its checks of window, keyboard and
 * focus before it takes the clipboard, then calls inject_ctrl_v and restores the clipboard whether
 * or not that worked. The wait goes through the PasteReadState of the clipboard's owner:
 * inject_ctrl_v arms it under its lock before the first key, then sleeps on its condition variable
 * until a read is recorded or a deadline passes.
 */
#include "platform/linux/x11_paste.h"

#include <xcb/xtest.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "paste/errors/paste_errors.h"
#include "platform/linux/shortcut_grab.h"
#include "platform/linux/x11.h"

namespace talvo::platform {
namespace {

constexpr std::uint32_t kControlL = 0xffe3, kControlR = 0xffe4;
// Control, Shift and Alt, left and right. One of these held by the user would combine with the
// synthetic V, so a paste is refused while any is down.
constexpr std::array<std::uint32_t, 6> kModifiers = {0xffe3, 0xffe4, 0xffe1, 0xffe2, 0xffe9, 0xffea};
constexpr std::uint32_t kV = 0x0076;
// Atomic because the setter may run on another thread than the paste. Each injection loads it
// once, after the keys are sent, so a later change does not move a deadline already computed.
std::atomic<std::chrono::milliseconds::rep> read_wait_ms{1000};
// Counted from the arming, not from the read: a target read at 50 ms is returned at 200 ms, one at
// 600 ms at once.
constexpr auto kSettle = std::chrono::milliseconds(200);
const char* const kNotRead = "the app did not read the transcript";

// One XTest key event, checked with a round trip.
std::expected<void, base::Error> fake_key(xcb_connection_t* c, xcb_window_t root, std::uint8_t type,
                                          std::uint8_t keycode) {
  auto cookie = xcb_test_fake_input_checked(c, type, keycode, XCB_CURRENT_TIME, root, 0, 0, 0);
  return check(c, cookie, "XTest input injection failed", "the X11 server rejected XTest input");
}

}  // namespace

void set_x11_paste_read_wait(std::chrono::milliseconds wait) { read_wait_ms.store(wait.count()); }

std::uint32_t x11_active_target() {
  auto connected = open_x11_connection();
  if (!connected) return 0;
  xcb_screen_t* screen = screen_of(connected->conn.get(), connected->screen_number);
  if (screen == nullptr) return 0;
  return active_window(connected->conn.get(), screen->root).value_or(0);
}

std::expected<Instant, base::Error> inject_ctrl_v(const InjectContext& ctx) {
  xcb_connection_t* c = ctx.conn;
  // Repeated although the caller checked too: the clipboard hand-off takes time, and XTest keys go
  // to whatever has the focus by then. No active window also differs from the target and fails
  // here.
  if (active_window(c, ctx.root) != std::optional<std::uint32_t>(ctx.target)) {
    return std::unexpected(base::Error("focus changed"));
  }
  const auto& owner = ctx.snapshot.owner();
  if (owner) {
    PasteReadState& state = *owner->read_state();
    std::lock_guard guard(state.lock);
    // Arming comes before the first key so that a fast read is not lost, and the resets drop reads
    // made before the keystroke.
    state.armed_at = std::chrono::steady_clock::now();
    state.first_read.reset();
    state.target_read.reset();
    // Windows made by one client share the id bits outside the resource mask. With a mask of
    // 0x1fffff, target 0x400007 gives client 0x400000.
    state.target_client = ctx.target & ~state.resource_mask;
  }

  const std::uint8_t press = XCB_KEY_PRESS, release = XCB_KEY_RELEASE;
  struct Key {
    std::uint8_t type, keycode;
  };
  // Control goes down first and up last, so V is pressed and released while Control is held.
  const std::array<Key, 4> plan = {Key{press, ctx.control_keycode}, Key{press, ctx.v_keycode},
                                   Key{release, ctx.v_keycode}, Key{release, ctx.control_keycode}};
  std::optional<base::Error> kept;
  bool flush = true;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    auto sent = fake_key(c, ctx.root, plan[i].type, plan[i].keycode);
    if (sent) continue;
    kept = sent.error();
    // Release whatever may still be down, so that no key stays pressed.
    std::vector<Key> cleanup;
    // The failed index tells what may be down: at 0 nothing, at 1 Control, at 2 both V and
    // Control, at 3 Control, whose release is tried once more.
    if (i == 1) cleanup = {{release, ctx.control_keycode}};
    if (i == 2) cleanup = {{release, ctx.v_keycode}, {release, ctx.control_keycode}};
    if (i == 3) cleanup = {{release, ctx.control_keycode}};
    for (const Key& key : cleanup) {
      if (!fake_key(c, ctx.root, key.type, key.keycode)) {
        // A failed release ends the cleanup and skips the flush; the first error stays the one
        // reported.
        flush = false;
        break;
      }
    }
    break;
  }
  if (flush && xcb_flush(c) <= 0 && !kept) kept = send_error(c, "could not flush XTest input");
  if (kept) return std::unexpected(std::move(*kept).context("paste injection failed"));

  if (!owner) return std::unexpected(base::Error(kNotRead));
  PasteReadState& state = *owner->read_state();
  std::unique_lock guard(state.lock);
  if (!state.armed_at) return std::unexpected(base::Error(kNotRead));
  // Both deadlines start at the arming, so time spent sending the keys counts against them.
  const Instant read_deadline = *state.armed_at + std::chrono::milliseconds(read_wait_ms.load());
  const Instant settle_deadline = *state.armed_at + kSettle;
  while (true) {
    const Instant now = std::chrono::steady_clock::now();
    if (state.target_read) {
      if (now >= settle_deadline) return *state.target_read;
      // The wait releases the lock, so a read can be recorded meanwhile. The loop tests the state
      // again after each wake, which makes spurious wakes harmless.
      state.delivered.wait_until(guard, settle_deadline);
    } else {
      if (now >= read_deadline) {
        // A first_read alone does not end the wait; it is the fallback once the full limit has
        // passed without a target_read.
        if (state.first_read) return *state.first_read;
        return std::unexpected(base::Error(kNotRead));
      }
      state.delivered.wait_until(guard, read_deadline);
    }
  }
}

std::expected<Instant, base::Error> x11_paste_into_target(std::uint32_t target, std::string_view text,
                                                          SnapshotWaits waits) {
  if (target == 0) return std::unexpected(base::Error("no X11 paste target; use Copy to copy the transcript"));
  auto connected = open_x11_connection();
  if (!connected) return std::unexpected(connected.error());
  xcb_connection_t* c = connected->conn.get();
  xcb_screen_t* screen = screen_of(c, connected->screen_number);
  if (screen == nullptr) return std::unexpected(base::Error("X11 server has no default screen"));
  const xcb_window_t root = screen->root;

  // The target is still there.
  if (auto attributes = reply_of(c, xcb_get_window_attributes(c, target), xcb_get_window_attributes_reply,
                                 "could not inspect the X11 paste target", "paste target closed before automatic paste");
      !attributes) {
    return std::unexpected(attributes.error());
  }

  auto map = read_keyboard_map(c);
  if (!map) return std::unexpected(map.error().context("could not read the X11 keymap"));
  const std::array<std::uint32_t, 2> control_syms = {kControlL, kControlR};
  const auto control = keycodes_for_keysyms(*map, control_syms);
  const auto modifiers = keycodes_for_keysyms(*map, kModifiers);
  auto held = keys_down(c, modifiers);
  if (!held) return std::unexpected(held.error());
  // Tested before the clipboard is taken, so a busy keyboard leaves its contents untouched.
  if (*held || shortcut_grab_held().load()) return std::unexpected(base::Error::of(paste::PasteBusy{}));
  if (active_window(c, root) != std::optional<std::uint32_t>(target)) {
    return std::unexpected(base::Error("focus changed"));
  }
  if (control.empty()) return std::unexpected(base::Error("X11 keymap has no Control key"));
  const std::array<std::uint32_t, 1> v_sym = {kV};
  const auto v = keycodes_for_keysyms(*map, v_sym);
  if (v.empty()) return std::unexpected(base::Error("X11 keymap has no V key"));

  auto snapshot = x11_clipboard_service(text, waits);
  if (!snapshot) return std::unexpected(snapshot.error());
  // The keycode lists are ascending and known not to be empty here, so front() is the lowest
  // keycode that carries the key.
  auto pasted = inject_ctrl_v(InjectContext{c, root, target, *snapshot, control.front(), v.front()});
  // Runs before either result is looked at, so a failed injection gives the clipboard back too.
  auto restored = snapshot->restore();
  if (!restored) {
    // A failed paste stays the news, so the user still gets Copy; the
    // restoration failure alone is reported as such.
    if (!pasted) return std::unexpected(paste::paste_and_restore_failed(pasted.error(), restored.error()));
    return std::unexpected(paste::as_restore_failure(restored.error()));
  }
  return pasted;
}

}  // namespace talvo::platform
