#pragma once
// Everything a platform window is created with.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/platform/geometry.h"

namespace kelp::platform {

enum class WindowLevel : std::uint8_t { Normal, AlwaysOnTop };

// The title-bar buttons the window manager offers.
struct WindowButtons {
  bool close = true;
  bool minimize = true;
  bool maximize = true;
  bool operator==(const WindowButtons&) const = default;
};

// An opaque colour, eight bits a channel, sRGB-encoded.
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

struct WindowAttributes {
  std::string title;
  std::optional<Size> inner_size;  // none: the platform's default
  std::optional<Size> min_inner_size;
  std::optional<Size> max_inner_size;
  std::optional<PhysicalPosition> position;  // outer position; none: the window manager places it
  bool resizable = true;
  WindowButtons buttons;
  bool decorations = true;
  WindowLevel level = WindowLevel::Normal;
  bool visible = true;
  // Ask for a surface with an alpha channel; the platform may not have one
  // (the window then reports no alpha and stays opaque).
  bool transparent = false;
  // What the window shows from the moment it is mapped until its first frame,
  // and in an area a resize uncovers until the next frame (X11); none: black.
  std::optional<Rgb8> background;
  // Take the focus when first mapped.
  bool active = true;
  // The startup or activation token that lets the window take the focus.
  std::optional<std::string> activation_token;
  // The application's class and instance names (X11 WM_CLASS) and its
  // application id (Wayland); empty: none set.
  std::string app_class;
  std::string app_instance;
  bool operator==(const WindowAttributes&) const = default;
};

}  // namespace kelp::platform
