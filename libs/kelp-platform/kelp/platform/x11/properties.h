#pragma once
// The values of the ICCCM, EWMH and Motif window properties and the X
// resources the backend reads, as plain data.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/platform/geometry.h"
#include "kelp/platform/window_attributes.h"

namespace kelp::platform::x11 {

// WM_CLASS: the instance and class names, each ended by a zero byte.
std::string wm_class(std::string_view instance, std::string_view class_name);

// WM_NORMAL_HINTS (WM_SIZE_HINTS, eighteen 32-bit words). A window that may
// not be resized has its current size as both minimum and maximum.
struct SizeHints {
  std::optional<PhysicalPosition> position;
  PhysicalSize size;
  std::optional<PhysicalSize> min;
  std::optional<PhysicalSize> max;
  bool resizable = true;
};
std::array<std::uint32_t, 18> encode(const SizeHints& hints);

inline constexpr std::uint32_t kSizeHintUserPosition = 1;
inline constexpr std::uint32_t kSizeHintMinSize = 16;
inline constexpr std::uint32_t kSizeHintMaxSize = 32;

// WM_HINTS (nine 32-bit words): the window takes keyboard input, starts in
// the normal state, and asks for attention when `urgent`.
std::array<std::uint32_t, 9> wm_hints(bool urgent);

inline constexpr std::uint32_t kHintInput = 1, kHintState = 2, kHintUrgency = 256;

// _MOTIF_WM_HINTS (five 32-bit words): the functions the window manager
// offers (move, resize, minimise, maximise, close) and whether it decorates.
std::array<std::uint32_t, 5> motif_hints(bool decorations, WindowButtons buttons, bool resizable);

inline constexpr std::uint32_t kMotifFunctions = 1, kMotifDecorations = 2;
inline constexpr std::uint32_t kMotifResize = 2, kMotifMove = 4, kMotifMinimize = 8, kMotifMaximize = 16,
                               kMotifClose = 32;

// The scale that the X resources' "Xft.dpi" line gives (dpi / 96, clamped to
// 1 ... 4); none without a readable line.
std::optional<double> xft_scale(std::string_view resources);

// The refresh rate of a RandR mode in millihertz; none when the mode does not
// say (a zero clock or total).
inline constexpr std::uint32_t kModeInterlace = 0x10, kModeDoubleScan = 0x20;
std::optional<std::uint32_t> mode_refresh_millihertz(std::uint32_t dot_clock, std::uint16_t htotal,
                                                     std::uint16_t vtotal, std::uint32_t mode_flags);

}  // namespace kelp::platform::x11
