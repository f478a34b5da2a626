/*
 * Turns a premultiplied frame into a straight-alpha one with a single full-screen pass. The
 * constructor builds the pipeline once, then the part that depends on size: a texture, its view
 * and the bind group that reads it. A frame is first drawn into composition(), then run() samples
 * it and writes the surface, so the passes must be recorded in that order.
 */
#include "kelp/gpu/alpha_convert.h"

#include <algorithm>

namespace kelp::gpu {
namespace {

const std::uint32_t vertex_words[] = {
#include <straight_alpha_vs.spv.inc>
};
const std::uint32_t fragment_words[] = {
#include <straight_alpha_fs.spv.inc>
};

}  // namespace

AlphaConvert::AlphaConvert(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format, std::uint32_t width,
                           std::uint32_t height)
    : device_(device), format_(format) {
  auto vertex = std::make_shared<vk::ShaderModule>(device, "straight alpha", vertex_words);
  auto fragment = std::make_shared<vk::ShaderModule>(device, "straight alpha", fragment_words);
  layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "alpha source",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture}});
  auto pipeline_layout = std::make_shared<vk::PipelineLayout>(device, "alpha conversion", std::vector{layout_});
  pipeline_ = std::make_shared<vk::RenderPipeline>(device, vk::RenderPipelineDesc{
                                                               .label = "straight alpha",
                                                               .layout = pipeline_layout,
                                                               .vertex = {vertex, "main"},
                                                               .fragment = {fragment, "main"},
                                                               .topology = vk::Topology::TriangleList,
                                                               .format = format,
                                                           });
  make_target(width, height);
}

// Replaces texture, view and bind group together: the group refers to the view, so keeping the old
// group would leave run() sampling the previous composition. A size of 0 by 600 becomes 1 by 600.
void AlphaConvert::make_target(std::uint32_t width, std::uint32_t height) {
  width_ = std::max(width, 1u);
  height_ = std::max(height, 1u);
  texture_ = std::make_shared<vk::Texture>(
      device_, vk::TextureDesc{.label = "premultiplied composition",
                               .width = width_,
                               .height = height_,
                               .format = format_,
                               .usage = vk::texture_usage::COPY_SRC | vk::texture_usage::TEXTURE_BINDING |
                                        vk::texture_usage::RENDER_ATTACHMENT});
  view_ = std::make_shared<vk::TextureView>(texture_);
  group_ = std::make_shared<vk::BindGroup>(layout_, "alpha source", std::vector<vk::BindEntry>{{0, view_}});
}

void AlphaConvert::resize(std::uint32_t width, std::uint32_t height) {
  // Compares clamped sizes because the stored ones are clamped: 0 by 0 after 1 by 1 changes
  // nothing. After a real change, callers must fetch composition() again, since a view they kept
  // shows the old texture.
  if (std::max(width, 1u) == width_ && std::max(height, 1u) == height_) return;
  make_target(width, height);
}

void AlphaConvert::run(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& surface) const {
  vk::RenderPass pass = encoder.begin_render_pass({.label = "straight alpha", .view = surface, .load = vk::LoadClear{}});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, group_);
  // No vertex buffer is bound, so the vertex shader makes the three corners of the covering
  // triangle itself.
  pass.draw(3, 1);
  pass.end();
}

}  // namespace kelp::gpu
