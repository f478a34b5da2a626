#pragma once
// A layer surface seen as a platform window, so that the GPU surface and the
// overlay's drawing treat it like any other window. Only what a layer surface
// has is answered; it takes no window commands (the compositor places it) and
// receives no window events.

#include <memory>

#include "kelp/platform/window.h"
#include "kelp/windows/overlay/surface_window.h"
#include "kelp/windows/overlay/layer_shell.h"

namespace kelp::windows::overlay {

class LayerWindow final : public OverlaySurfaceWindow {
 public:
  LayerWindow(std::unique_ptr<LayerSurface> layer, float scale, Size size)
      : layer_(std::move(layer)), scale_(scale), size_(size) {}

  LayerSurface& layer() const { return *layer_; }
  void set_size(Size size) { size_ = size; }

  platform::NativeWindowHandle native_handle() const override {
    return platform::WaylandWindowHandle{.display = layer_->display(), .surface = layer_->surface()};
  }
  std::optional<bool> is_visible() const override { return std::nullopt; }
  platform::PhysicalSize inner_size() const override;
  float scale_factor() const override { return scale_; }
  std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const override;

 private:
  const char* drag_refusal() const override { return "a layer surface cannot be moved"; }

  std::unique_ptr<LayerSurface> layer_;
  float scale_;
  Size size_;
};

}  // namespace kelp::windows::overlay
