#pragma once
// The appearance a tooling run or the component playground asks every overlay
// to show with, over the one the desktop and the overlay's window report.

#include "kelp/windows/appearance.h"

namespace kelp::windows::appearance {

// Process-wide; `SystemTheme::none` (the start) leaves overlays to their system appearance.
void set_requested(SystemTheme theme);
SystemTheme requested();

// The dark flag an overlay shows with: the requested appearance when there
// is one, else the system appearance its window last reported.
bool shows_dark(SystemTheme requested, bool system_dark);

}  // namespace kelp::windows::appearance
