/*
 * Runs the GPU passes of the backdrop blur and draws each result into the frame. Once a frame,
 * plan takes the effect records, remakes the pyramid if its size changed and uploads the uniform
 * blocks. For each record, run_passes then walks down one texture chain and back up the other, and
 * composite draws up level 0 into the open pass. All records share the two chains, so a record
 * must be composited before run_passes is called for the next one. A format needs set_copy_source
 * before run_passes, and ensure_composite before composite.
 */
#include "kelp/render/backdrop_blur_state.h"

#include <algorithm>

#include "kelp/gpu/shaders/pipelines.h"

namespace kelp::render::backdrop_blur {
namespace {

const std::uint32_t fullscreen_words[] = {
#include <fullscreen_vs.spv.inc>
};
const std::uint32_t down_words[] = {
#include <backdrop_down_fs.spv.inc>
};
const std::uint32_t up_words[] = {
#include <backdrop_up_fs.spv.inc>
};
const std::uint32_t composite_vs_words[] = {
#include <backdrop_composite_vs.spv.inc>
};
const std::uint32_t composite_fs_words[] = {
#include <backdrop_composite_fs.spv.inc>
};

// Down and up passes into level l both read slot l, which takes slots 0 to 6. The copy also writes
// level 0 but needs values of its own, so it takes the last of the eight slots in a record's
// block.
constexpr std::uint32_t COPY_SLOT = 7;

}  // namespace

BackdropBlurState::BackdropBlurState(const std::shared_ptr<vk::Device>& device,
                                     std::shared_ptr<vk::BindGroupLayout> uber_layout)
    : device_(device) {
  // Copy, down and up passes all bind through this one layout, so each group must fill both
  // texture entries, even where the pass has no finer level to read.
  level_layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "backdrop blur level",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
                                   {1, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
                                   {2, vk::shader_stage::FRAGMENT, vk::BindingType::Sampler},
                                   {3, vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer}});
  result_layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "backdrop blur result",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
                                   {1, vk::shader_stage::FRAGMENT, vk::BindingType::Sampler},
                                   {2, vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer}});
  pyramid_layout_ = std::make_shared<vk::PipelineLayout>(device, "backdrop blur", std::vector{level_layout_});
  // The composite sees the caller's group at index 0 and the blur result at index 1; composite
  // binds them in that order.
  composite_layout_ = std::make_shared<vk::PipelineLayout>(device, "backdrop blur composite",
                                                           std::vector{std::move(uber_layout), result_layout_});
  auto vertex = std::make_shared<vk::ShaderModule>(device, "backdrop blur", fullscreen_words);
  // Both pyramid pipelines share the layout and the vertex module and differ only in the fragment
  // shader. Their format must match the textures made in make_pyramid.
  auto make = [&](std::span<const std::uint32_t> words) {
    return std::make_shared<vk::RenderPipeline>(
        device, vk::RenderPipelineDesc{
                    .label = "backdrop blur",
                    .layout = pyramid_layout_,
                    .vertex = {vertex, "main"},
                    .fragment = {std::make_shared<vk::ShaderModule>(device, "backdrop blur", words), "main"},
                    .topology = vk::Topology::TriangleList,
                    .format = vk::TextureFormat::Rgba16Float,
                });
  };
  down_ = make(down_words);
  up_ = make(up_words);
  composite_vs_ = std::make_shared<vk::ShaderModule>(device, "backdrop blur composite", composite_vs_words);
  composite_fs_ = std::make_shared<vk::ShaderModule>(device, "backdrop blur composite", composite_fs_words);
  sampler_ = std::make_shared<vk::Sampler>(
      device, vk::SamplerDesc{.label = "backdrop blur", .mag = vk::FilterMode::Linear, .min = vk::FilterMode::Linear});
  // Fills the second texture entry of the copy and down groups. It belongs to no chain, so those
  // groups never bind the level being drawn into.
  auto stand_in = std::make_shared<vk::Texture>(
      device, vk::TextureDesc{.label = "backdrop blur stand-in", .format = vk::TextureFormat::Rgba16Float,
                              .usage = vk::texture_usage::TEXTURE_BINDING});
  stand_in_ = std::make_shared<vk::TextureView>(stand_in);
  // Holds MAX_RECORDS blocks of BLOCK_SIZE: 4 x 2048 = 8192 bytes. The buffer is never replaced,
  // so bind groups made once stay valid while its contents change each frame.
  levels_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "backdrop blur levels", .size = LEVELS_BUFFER_SIZE,
                             .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
}

// The uniform offset picks the record's block, then the slot: ordinal 2, slot 3 starts at 2 x 2048
// + 3 x 256 = 4864. Only the 64 bytes of one Level are bound; the rest of the slot is spacing.
std::shared_ptr<vk::BindGroup> BackdropBlurState::level_group(const std::shared_ptr<vk::TextureView>& source,
                                                              const std::shared_ptr<vk::TextureView>& fine,
                                                              std::uint32_t ordinal, std::uint32_t slot) const {
  return std::make_shared<vk::BindGroup>(
      level_layout_, "backdrop blur level",
      std::vector<vk::BindEntry>{{0, source},
                                 {1, fine},
                                 {2, sampler_},
                                 {3, vk::BufferBinding{levels_, ordinal * BLOCK_SIZE + slot * SLOT_SIZE, 64}}});
}

// Views are compared by pointer, so calling this again with the same view costs nothing. A new
// view rebuilds the groups of all record ordinals for that format. These groups don't refer to the
// pyramid, so they outlive a resize.
void BackdropBlurState::set_copy_source(vk::TextureFormat format, const std::shared_ptr<vk::TextureView>& backdrop) {
  auto& known = copied_views_[format];
  if (known == backdrop) return;
  known = backdrop;
  auto& groups = copy_sources_[format];
  for (std::uint32_t n = 0; n < MAX_RECORDS; ++n) groups[n] = level_group(backdrop, stand_in_, n, COPY_SLOT);
}

void BackdropBlurState::ensure_composite(vk::TextureFormat format) {
  if (composites_.contains(format)) return;
  composites_[format] = std::make_shared<vk::RenderPipeline>(
      device_, vk::RenderPipelineDesc{.label = "backdrop blur composite",
                                      .layout = composite_layout_,
                                      .vertex = {composite_vs_, "main"},
                                      .fragment = {composite_fs_, "main"},
                                      .buffers = {gpu::shaders::instance_layout()},
                                      .topology = vk::Topology::TriangleStrip,
                                      .format = format,
                                      .blend = vk::BLEND_PREMULTIPLIED});
}

// Replaces every texture, view and group that depends on the size. The textures must come first,
// since the groups hold their views. A size of 320 x 256 halves down to 5 x 4 at level 6.
void BackdropBlurState::make_pyramid(std::array<std::uint32_t, 2> size) {
  size_ = size;
  for (Chain* chain : {&down_chain_, &up_chain_}) {
    for (std::uint32_t l = 0; l < PYRAMID_LEVELS; ++l) {
      chain->textures[l] = std::make_shared<vk::Texture>(
          device_, vk::TextureDesc{.label = chain == &down_chain_ ? "backdrop blur down" : "backdrop blur up",
                                   .width = std::max(size[0] >> l, 1u),
                                   .height = std::max(size[1] >> l, 1u),
                                   .format = vk::TextureFormat::Rgba16Float,
                                   .usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::RENDER_ATTACHMENT});
      chain->views[l] = std::make_shared<vk::TextureView>(chain->textures[l]);
    }
  }
  for (std::uint32_t n = 0; n < MAX_RECORDS; ++n) {
    // Starts at 1 because level 0 is filled from the copy source instead.
    for (std::uint32_t i = 1; i < PYRAMID_LEVELS; ++i) {
      down_groups_[n][i] = level_group(down_chain_.views[i - 1], stand_in_, n, i);
    }
    for (std::uint32_t l = 0; l + 1 < PYRAMID_LEVELS; ++l) {
      up_first_[n][l] = level_group(down_chain_.views[l + 1], down_chain_.views[l], n, l);
      // A later up step reads the up chain one level coarser. With at most 6 levels the first up
      // step writes level 5 at the highest, so up level 6 is never drawn and no group may read it.
      if (l + 2 < PYRAMID_LEVELS) up_later_[n][l] = level_group(up_chain_.views[l + 1], down_chain_.views[l], n, l);
    }
    result_groups_[n] = std::make_shared<vk::BindGroup>(
        result_layout_, "backdrop blur result",
        std::vector<vk::BindEntry>{{0, up_chain_.views[0]},
                                   {1, sampler_},
                                   {2, vk::BufferBinding{levels_, n * BLOCK_SIZE, 64}}});
  }
}

// Records are cleared first, so a frame without blurs leaves none behind, yet keeps its pyramid
// for later frames. The current size goes into the planner, which decides whether to keep it.
void BackdropBlurState::plan(std::span<const std::pair<std::uint32_t, draw::Instance>> effects, std::uint32_t width,
                             std::uint32_t height, gpu::StagingBelt& belt) {
  records_.clear();
  FramePlan frame = plan_frame(effects, width, height, size_);
  if (frame.records.empty()) return;
  if (frame.pyramid != size_) make_pyramid(frame.pyramid);
  records_ = std::move(frame.records);
  belt.write_buffer(levels_, 0, frame.uniforms);
}

// The binary search relies on records being in ascending instance order, as they come from the
// stream. Returns null for an instance without a plan; the pointer holds only until the next call
// to plan.
const BackdropBlurRecord* BackdropBlurState::record_for(std::uint32_t instance) const {
  const auto found = std::lower_bound(records_.begin(), records_.end(), instance,
                                      [](const BackdropBlurRecord& r, std::uint32_t i) { return r.instance < i; });
  return found != records_.end() && found->instance == instance ? &*found : nullptr;
}

// The scissor limits drawing to the part of the level this record needs, and the clear drops what
// an earlier record left there. Three vertices make one triangle over the target.
void BackdropBlurState::pass(vk::CommandEncoder& encoder, bool down, const std::shared_ptr<vk::TextureView>& target,
                             const std::shared_ptr<vk::BindGroup>& group, const BackdropBlurRecord& record,
                             std::uint32_t level) const {
  const auto& t = *target->texture();
  const auto s = pass_scissor(record, level, t.width(), t.height());
  vk::RenderPass p = encoder.begin_render_pass({.label = "backdrop blur", .view = target, .load = vk::LoadClear{}});
  p.set_scissor(s[0], s[1], s[2], s[3]);
  p.set_pipeline(down ? down_ : up_);
  p.set_bind_group(0, group);
  p.draw(3, 1);
  p.end();
}

// Returns 0 and records nothing when the format has no copy source or no pyramid exists yet.
// Otherwise 3 levels give 7 passes: the copy into down 0, down into 1, 2 and 3, then up into 2, 1
// and 0.
std::uint32_t BackdropBlurState::run_passes(vk::CommandEncoder& encoder, const BackdropBlurRecord& r,
                                            vk::TextureFormat format) {
  const auto copy = copy_sources_.find(format);
  if (copy == copy_sources_.end() || !has_pyramid()) return 0;
  const std::uint32_t n = r.levels, o = r.ordinal;
  std::uint32_t passes = 0;
  pass(encoder, true, down_chain_.views[0], copy->second[o], r, 0);
  ++passes;
  for (std::uint32_t i = 0; i < n; ++i, ++passes) pass(encoder, true, down_chain_.views[i + 1], down_groups_[o][i + 1], r, i + 1);
  // The up chain holds nothing at level n, so the first step up reads the coarsest down level,
  // with down level n - 1 as the finer input.
  pass(encoder, false, up_chain_.views[n - 1], up_first_[o][n - 1], r, n - 1);
  ++passes;
  // Testing before the decrement keeps the unsigned counter from wrapping: n = 3 visits 1 and 0,
  // and n = 1 visits none, as the first step already reached level 0.
  for (std::uint32_t l = n - 1; l-- > 0; ++passes) pass(encoder, false, up_chain_.views[l], up_later_[o][l], r, l);
  return passes;
}

// Draws one instance as a four-vertex strip, using the record's index in the frame's instance
// buffer as first instance. The pipeline lookup throws if ensure_composite was not called for this
// format.
void BackdropBlurState::composite(vk::RenderPass& pass, const BackdropBlurRecord& r, vk::TextureFormat format,
                                  const std::shared_ptr<vk::BindGroup>& uber_group,
                                  const std::shared_ptr<vk::Buffer>& instances) {
  pass.set_pipeline(composites_.at(format));
  pass.set_bind_group(0, uber_group);
  pass.set_bind_group(1, result_groups_[r.ordinal]);
  pass.set_vertex_buffer(0, instances);
  pass.draw(4, 1, 0, r.instance);
}

}  // namespace kelp::render::backdrop_blur
