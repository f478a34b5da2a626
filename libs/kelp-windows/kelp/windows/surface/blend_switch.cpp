#include "kelp/windows/surface/blend_switch.h"

#include <cstdio>
#include <string>

namespace kelp::windows::surface {

std::optional<Configuration> blend_config(const Swapchain& swapchain, bool gamma_space) {
  const std::optional<Offer> offer = swapchain.offer();
  if (!offer) return std::nullopt;
  const Configuration& now = swapchain.config();
  std::optional<Configuration> config = configuration_for(*offer, now.width, now.height, gamma_space);
  if (!config) return std::nullopt;
  config->alpha = now.alpha;
  config->present_mode = now.present_mode;
  config->frame_latency = now.frame_latency;
  return config;
}

bool same_configuration(const Configuration& a, const Configuration& b) {
  return a.format.format == b.format.format && a.format.colorSpace == b.format.colorSpace && a.linear == b.linear;
}

bool reconfigure_for_blend(Swapchain& swapchain, render::Renderer& renderer,
                           std::unique_ptr<gpu::AlphaConvert>& straight_alpha, bool gamma_space) {
  // 1. The configuration of the mode asked for.
  const std::optional<Configuration> config = blend_config(swapchain, gamma_space);
  if (!config) return false;
  const std::optional<gpu::vk::TextureFormat> format = render_format(*config);
  if (!format) return false;
  // 2. Only a configuration that differs reaches the surface; a refused one
  // leaves the surface as it was.
  if (!same_configuration(*config, swapchain.config())) {
    const Configuration before = swapchain.config();
    swapchain.set_configuration(*config);
    if (auto configured = swapchain.configure(); !configured) {
      const ConfigDescription c = swapchain.configuration();
      std::fprintf(stderr, "kelp: could not reconfigure a surface for a blend switch: %s (%ux%u, %s, %s, %s)\n",
                   configured.error().full().c_str(), c.width, c.height, c.format.c_str(), c.present_mode.c_str(),
                   c.alpha_mode.c_str());
      swapchain.set_configuration(before);
      static_cast<void>(swapchain.configure());
      return false;
    }
  }
  // 3. The renderer draws in the mode's format, which sets whether it encodes.
  renderer.add_format(*format);
  // 4. A straight-alpha pass converts from a composition in that format.
  if (straight_alpha) {
    const Configuration& c = swapchain.config();
    straight_alpha = std::make_unique<gpu::AlphaConvert>(swapchain.context().device, *format, c.width, c.height);
  }
  return true;
}

}  // namespace kelp::windows::surface
