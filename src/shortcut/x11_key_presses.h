#pragma once
// Every key press on the display, seen without a grab through the X input
// extension's raw events, so that the listener can notice Escape while it sleeps.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace talvo::shortcut {

// Asks for raw key presses of all master keyboards on `root`; returns the
// extension's major opcode, or none when the server lacks the extension or refused.
std::optional<std::uint8_t> watch_key_presses(xcb_connection_t* conn, xcb_window_t root);

// The keycode of a raw key press selected by watch_key_presses, none for any other event.
std::optional<std::uint8_t> raw_key_press(const xcb_generic_event_t& event, std::uint8_t opcode);

}  // namespace talvo::shortcut
