#pragma once
// An XWayland overlay window seen as a platform window, so that the GPU
// surface and the overlay's drawing treat it like any other window. kelp
// places, shapes and reads it itself on its own X11 connection; it takes no
// window commands and receives no window events through the loop.

#include <memory>

#include "kelp/platform/window.h"
#include "kelp/windows/overlay/surface_window.h"
#include "kelp/windows/overlay/xwayland.h"

namespace kelp::windows::overlay {

class XWaylandSurface final : public OverlaySurfaceWindow {
 public:
  explicit XWaylandSurface(std::unique_ptr<xwayland::XWaylandWindow> window) : window_(std::move(window)) {}

  xwayland::XWaylandWindow& x11() const { return *window_; }

  platform::NativeWindowHandle native_handle() const override {
    return platform::XcbWindowHandle{.connection = window_->xcb(), .window = window_->xid()};
  }
  std::optional<bool> is_visible() const override { return true; }
  platform::PhysicalSize inner_size() const override { return {window_->width(), window_->height()}; }
  // A window without a frame: its content is where kelp put it.
  std::optional<platform::PhysicalPosition> inner_position() const override { return window_->position(); }
  std::optional<platform::PhysicalPosition> outer_position() const override { return window_->position(); }
  float scale_factor() const override { return window_->scale(); }
  std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const override;

 private:
  const char* drag_refusal() const override { return "an overlay window is placed by its overlay"; }

  std::unique_ptr<xwayland::XWaylandWindow> window_;
};

}  // namespace kelp::windows::overlay
