/*
 * Encodes a prepared frame either into the target, limited to the damaged region, or through the
 * conversion pass, whose composition is redrawn whole whatever the region.
 */
#include "kelp/render/surface_frame.h"

namespace kelp::render {

void render_for_surface(Renderer& renderer, vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& target,
                        const gpu::AlphaConvert* straight, const std::array<float, 4>& clear, const Damage& region) {
  if (straight == nullptr) {
    renderer.render_to_view(encoder, target, clear, &region);
    return;
  }
  renderer.render_to_view(encoder, straight->composition(), clear);
  straight->run(encoder, target);
}

}  // namespace kelp::render
