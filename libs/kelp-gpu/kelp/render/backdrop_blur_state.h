#pragma once
// The GPU side of backdrop blur: the pyramid (two chains of seven levels in 16-bit float),
// its pipelines and bind groups, the per-pass uniform buffer, and the passes that run from
// the backdrop copy down and back up to half resolution, then the composite into the
// record's shape. The GPU layer has no dynamic uniform offsets, so each (record, slot) pair
// has its own bind group over the one levels buffer, made when the pyramid is made.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/gpu/staging_belt.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/render/backdrop_blur.h"

namespace kelp::render::backdrop_blur {

namespace vk = gpu::vk;

inline constexpr std::uint32_t PYRAMID_LEVELS = 7;

class BackdropBlurState {
 public:
  BackdropBlurState(const std::shared_ptr<vk::Device>& device, std::shared_ptr<vk::BindGroupLayout> uber_layout);

  // The per-format copy source: the format's effect backdrop (made or replaced).
  void set_copy_source(vk::TextureFormat format, const std::shared_ptr<vk::TextureView>& backdrop);
  void ensure_composite(vk::TextureFormat format);
  bool has_composite(vk::TextureFormat format) const { return composites_.contains(format); }

  // Plans a frame: records, pyramid size, uniforms uploaded through the belt.
  void plan(std::span<const std::pair<std::uint32_t, draw::Instance>> effects, std::uint32_t width, std::uint32_t height,
            gpu::StagingBelt& belt);
  const BackdropBlurRecord* record_for(std::uint32_t instance) const;
  const std::vector<BackdropBlurRecord>& records() const { return records_; }
  std::array<std::uint32_t, 2> pyramid_size() const { return size_; }
  bool has_pyramid() const { return size_[0] > 0; }
  bool has_copy_source(vk::TextureFormat format) const { return copy_sources_.contains(format); }

  // The passes from the copied backdrop (of `format`) to up level 0; returns the count.
  std::uint32_t run_passes(vk::CommandEncoder& encoder, const BackdropBlurRecord& record, vk::TextureFormat format);
  // Draws the record's composite into the open pass.
  void composite(vk::RenderPass& pass, const BackdropBlurRecord& record, vk::TextureFormat format,
                 const std::shared_ptr<vk::BindGroup>& uber_group, const std::shared_ptr<vk::Buffer>& instances);

 private:
  struct Chain {
    std::array<std::shared_ptr<vk::Texture>, PYRAMID_LEVELS> textures;
    std::array<std::shared_ptr<vk::TextureView>, PYRAMID_LEVELS> views;
  };
  std::shared_ptr<vk::BindGroup> level_group(const std::shared_ptr<vk::TextureView>& source,
                                             const std::shared_ptr<vk::TextureView>& fine, std::uint32_t ordinal,
                                             std::uint32_t slot) const;
  void make_pyramid(std::array<std::uint32_t, 2> size);
  void pass(vk::CommandEncoder& encoder, bool down, const std::shared_ptr<vk::TextureView>& target,
            const std::shared_ptr<vk::BindGroup>& group, const BackdropBlurRecord& record, std::uint32_t level) const;

  std::shared_ptr<vk::Device> device_;
  std::shared_ptr<vk::BindGroupLayout> level_layout_;   // "backdrop blur level"
  std::shared_ptr<vk::BindGroupLayout> result_layout_;  // "backdrop blur result"
  std::shared_ptr<vk::PipelineLayout> pyramid_layout_;  // "backdrop blur"
  std::shared_ptr<vk::PipelineLayout> composite_layout_;
  std::shared_ptr<vk::RenderPipeline> down_, up_;
  std::shared_ptr<vk::ShaderModule> composite_vs_, composite_fs_;
  std::shared_ptr<vk::Sampler> sampler_;               // "backdrop blur"
  std::shared_ptr<vk::TextureView> stand_in_;          // "backdrop blur stand-in"
  std::shared_ptr<vk::Buffer> levels_;                 // "backdrop blur levels"
  std::map<vk::TextureFormat, std::array<std::shared_ptr<vk::BindGroup>, MAX_RECORDS>> copy_sources_;
  std::map<vk::TextureFormat, std::shared_ptr<vk::TextureView>> copied_views_;
  std::map<vk::TextureFormat, std::shared_ptr<vk::RenderPipeline>> composites_;
  std::array<std::uint32_t, 2> size_{0, 0};
  Chain down_chain_, up_chain_;
  // [ordinal][level]: down into level i (i >= 1), up first step into l, up later steps into l.
  std::array<std::array<std::shared_ptr<vk::BindGroup>, PYRAMID_LEVELS>, MAX_RECORDS> down_groups_, up_first_, up_later_;
  std::array<std::shared_ptr<vk::BindGroup>, MAX_RECORDS> result_groups_;
  std::vector<BackdropBlurRecord> records_;
};

}  // namespace kelp::render::backdrop_blur
