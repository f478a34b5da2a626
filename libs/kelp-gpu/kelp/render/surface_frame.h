#pragma once
// Encoding a prepared frame for a window's surface. Most compositors take the
// renderer's premultiplied colour as it is; a surface that composites with straight
// alpha gets the frame drawn into the straight-alpha pass's composition first, which the
// pass then writes into the target with every colour divided by its alpha.

#include <array>
#include <memory>

#include "kelp/gpu/alpha_convert.h"
#include "kelp/render/renderer.h"

namespace kelp::render {

// Draws the prepared frame into `target`, cleared to `clear` first; through `straight`
// when given (its composition has the target's size and format). Without `straight`
// only `region` is drawn, the rest of the target keeping the frame it holds.
void render_for_surface(Renderer& renderer, vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& target,
                        const gpu::AlphaConvert* straight, const std::array<float, 4>& clear,
                        const Damage& region = Damage::everything());

}  // namespace kelp::render
