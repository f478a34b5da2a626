#pragma once
// The paste target captured at a shortcut press and the platform paste.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string_view>

#include "base/error.h"

namespace talvo::paste {

using Instant = std::chrono::steady_clock::time_point;

// A Wayland session: the desktop portal pastes into whatever has the focus.
inline constexpr std::uint32_t kWaylandTarget = 0xFFFFFFFF;
// An X11 session where no window had the focus.
inline constexpr std::uint32_t kNoTarget = 0;

std::uint32_t current_paste_target();

// At the press that will paste into `target`: starts reading what the
// clipboard holds, which the paste must keep, while the key is held.
void read_clipboard_ahead(std::uint32_t target);

// Pastes `text` into `target` and returns the instant it was delivered.
std::expected<Instant, base::Error> paste_into_target(std::uint32_t target, std::string_view text);

}  // namespace talvo::paste
