#include "kelp/windows/overlay/xwayland_surface.h"

#include "kelp/platform/x11/window.h"

namespace kelp::windows::overlay {

std::expected<VkSurfaceKHR, base::Error> XWaylandSurface::create_vulkan_surface(VkInstance instance) const {
  return platform::x11::vulkan_surface_of(instance, window_->xcb(), window_->xid());
}

}  // namespace kelp::windows::overlay
