#pragma once
// Typing a transcript into the X11 window that had the focus at the press:
// the clipboard hand-off, a synthetic Ctrl+V and the wait for the target's read.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/error.h"
#include "platform/linux_clipboard/clipboard_service.h"

namespace talvo::platform {

// The X11 window that is active now, 0 when none (or the display can't be read).
std::uint32_t x11_active_target();

// Pastes `text` into `target` (an X11 window id) and returns the instant the text was read.
// `waits` bound the keeping of the clipboard: each target's transfer and the whole.
std::expected<Instant, base::Error> x11_paste_into_target(std::uint32_t target, std::string_view text,
                                                          SnapshotWaits waits = {});

// How long the target's client has to read the transcript after Ctrl+V; one
// second unless set. Tests whose stand-in target runs on a loaded machine set
// a long one: the wait still ends at the read, so only a target that never
// reads costs the whole limit.
void set_x11_paste_read_wait(std::chrono::milliseconds wait);

struct InjectContext {
  xcb_connection_t* conn;
  xcb_window_t root;
  xcb_window_t target;
  const ClipboardSnapshot& snapshot;
  std::uint8_t control_keycode;
  std::uint8_t v_keycode;
};

// Ctrl+V through XTest, then the wait for the target's client to read the text.
std::expected<Instant, base::Error> inject_ctrl_v(const InjectContext& context);

}  // namespace talvo::platform
