#pragma once
// Physical key codes: the byte by which the runtime tells keys apart whatever
// the layout (Escape ends a drag, Enter and Space activate). The codes number
// the keys in the order of the UI Events `code` values; the input code holds
// the few it compares against.

#include <cstdint>
#include <optional>

namespace kelp::windows::overlay {

// The code of a Linux (evdev) key code; none for keys without one.
std::optional<std::uint8_t> physical_key(std::uint32_t linux_key);

}  // namespace kelp::windows::overlay
