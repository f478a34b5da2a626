#pragma once
// Switching a surface between blending in linear light (its sRGB format) and
// blending on sRGB-encoded values (the renderer draws into the format's plain
// twin): the surface takes the configuration of the new mode, and the
// renderer and the straight-alpha pass draw in the new render format.

#include <memory>
#include <optional>

#include "kelp/gpu/alpha_convert.h"
#include "kelp/render/renderer.h"
#include "kelp/windows/surface/swapchain.h"

namespace kelp::windows::surface {

// The configuration of `swapchain` for the mode at its present size, alpha
// and present mode; none when the surface offers none.
std::optional<Configuration> blend_config(const Swapchain& swapchain, bool gamma_space);

// Whether two configurations draw the same: the same format and render format.
bool same_configuration(const Configuration& a, const Configuration& b);

// Reconfigures `swapchain` for the mode when its configuration differs, then
// has `renderer` draw in the mode's render format and rebuilds the
// straight-alpha pass, when there is one, for it. False when the surface
// offers no configuration for the mode, or refused the new one: it keeps its
// old one, and a line on standard error tells why.
bool reconfigure_for_blend(Swapchain& swapchain, render::Renderer& renderer,
                           std::unique_ptr<gpu::AlphaConvert>& straight_alpha, bool gamma_space);

}  // namespace kelp::windows::surface
