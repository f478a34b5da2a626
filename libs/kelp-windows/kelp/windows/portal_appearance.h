#pragma once
// Watching the desktop's colour scheme through the XDG Settings portal on the
// session bus, on a thread of its own for the rest of the process's life.

#include <chrono>
#include <functional>

#include <sdbus-c++/sdbus-c++.h>

#include "kelp/windows/appearance.h"

namespace kelp::windows::portal_appearance {

inline constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
inline constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
inline constexpr const char* settings_interface = "org.freedesktop.portal.Settings";

// Starts the thread "kelp-appearance-portal", waits at most 100 ms for its
// setup and leaves it running. Nothing happens when the thread cannot start.
void watch(AppearanceState& state);

// The watch on the calling thread: reads the colour scheme and follows its
// changes until the bus connection ends. `setup_done` is called once, when
// setup finished (within `setup_limit`) or failed.
void run_watch(AppearanceState& state, const std::function<void()>& setup_done,
               std::chrono::nanoseconds setup_limit = std::chrono::seconds(10));

// A settings value, nested variants unwrapped; anything but an unsigned
// 32-bit integer is ignored.
void set_preference(AppearanceState& state, const sdbus::Variant& value);

}  // namespace kelp::windows::portal_appearance
