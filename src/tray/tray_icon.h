#pragma once
// The tray icon's image, drawn by the program: a violet rounded square with
// three white bars, 64 x 64 pixels.

#include <cstdint>
#include <vector>

namespace talvo::tray {

inline constexpr int kIconSize = 64;

// Rows top to bottom, each pixel red, green, blue, alpha.
std::vector<std::uint8_t> draw_tray_icon();

}  // namespace talvo::tray
