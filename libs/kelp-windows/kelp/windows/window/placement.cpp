// A window's placement record: where on its display the window goes (at an
// edge with insets, at an offset, or filling it). Only an X11 window can be
// placed by its client; a Wayland compositor places its own windows.

#include <algorithm>

#include "kelp/windows/window/host.h"

namespace kelp::windows {

void WindowHost::set_placement(EventLoop& loop, overlay::PositionMode placement) {
  placement_ = std::move(placement);
  apply_placement(loop);
}

void WindowHost::apply_placement(EventLoop& loop) {
  if (!placement_ || !window_ || loop.is_wayland()) return;
  const std::optional<platform::Display> on = window_->current_display();
  if (!on) return;
  const float scale = window_->scale_factor() > 0 ? window_->scale_factor() : 1.0f;
  const platform::PhysicalSize outer = window_->outer_size();
  const overlay::Size size{.width = std::max(static_cast<float>(outer.width) / scale, 1.0f),
                           .height = std::max(static_cast<float>(outer.height) / scale, 1.0f)};
  const overlay::WindowPosition at = overlay::window_position(
      overlay::display_of(*on), size, overlay::Declared{.width = size.width, .height = size.height}, placement_);
  window_->set_outer_position(platform::PhysicalPosition{.x = at.x, .y = at.y});
}

}  // namespace kelp::windows
