#pragma once
// Gaussian blur of an isolated layer's target in place, before it is composited: two axis
// passes at full resolution for sigma up to 3, else an exact area prefilter by up to 8, the
// axis passes at the reduced size and a resample back. Beyond the layer's used area the
// image reads as transparent.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/gpu/staging_belt.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::render::layer_blur {

namespace vk = gpu::vk;

inline constexpr std::size_t MAX_TAPS = 128;

// Linear-sampling tap pairs of a normalised Gaussian: entry 0 the centre.
struct Tap {
  float offset = 0;
  float weight = 0;
};
std::vector<Tap> tap_table(float s);

// The GPU form of one pass's parameters (2080 bytes).
struct Uniforms {
  float config[4] = {0, 0, 0, 0};   // used width, height; pass kind; tap count
  float mapping[4] = {0, 0, 0, 0};  // scale between target and source pixels
  float taps[MAX_TAPS][4] = {};
};
static_assert(sizeof(Uniforms) == 2080);

// What the inputs make of a blur: the clamped sigma, reduced size and per-pass blocks.
struct Plan {
  float sigma = 0;
  std::array<float, 2> reduced{};
  bool direct = true;
  std::vector<Uniforms> passes;  // 2 on the direct path, 4 on the reduced one
};
Plan plan(float width, float height, float sigma);

struct GaussianPipelines {
  std::shared_ptr<vk::BindGroupLayout> layout;  // "gaussian inputs"
  std::shared_ptr<vk::Sampler> sampler;         // "gaussian linear taps"
  // axis, dissolve axis, prefilter, dissolve prefilter, resample
  std::array<std::shared_ptr<vk::RenderPipeline>, 5> pipelines;
};
GaussianPipelines pipeline(const std::shared_ptr<vk::Device>& device);

struct LayerBlurTarget {
  std::shared_ptr<vk::Texture> scratch;  // "layer gaussian scratch"
  std::shared_ptr<vk::TextureView> scratch_view;
  std::shared_ptr<vk::TextureView> target_view;
  std::array<std::shared_ptr<vk::Buffer>, 4> taps;  // "gaussian taps"
  std::array<std::shared_ptr<vk::BindGroup>, 3> inputs;  // target/0, scratch/1, scratch/3
  std::shared_ptr<vk::Texture> reduced;  // "gaussian reduced work", made on first need
  std::shared_ptr<vk::TextureView> reduced_view;
  std::shared_ptr<vk::BindGroup> reduced_input;
  std::optional<std::array<float, 2>> size;
  float sigma = 0;
  bool dissolve = false;
  std::array<float, 2> reduced_size{};
};

LayerBlurTarget prepare(const std::shared_ptr<vk::Device>& device, const GaussianPipelines& pipelines,
                        const std::shared_ptr<vk::Texture>& layer_target);

// Rewrites the pass blocks when size, sigma or the dissolve flag changed; true when it made
// the reduced work texture.
bool update(LayerBlurTarget& target, const std::shared_ptr<vk::Device>& device, const GaussianPipelines& pipelines,
            gpu::StagingBelt& belt, std::array<float, 2> size, bool dissolve, float sigma);

// Forgets the parameters the pass blocks were written with, so that the next
// update writes them again: the staging belt lost writes that may have been
// among them.
void spoil(LayerBlurTarget& target);

// The passes `record` encodes for the target: none before its first update, 2 on the
// direct path, 4 on the reduced one.
std::size_t pass_count(const LayerBlurTarget& target);
// The bytes of its work textures, 8 a texel.
std::uint64_t work_bytes(const LayerBlurTarget& target);

// Encodes the passes; the blurred image replaces the layer target's contents.
void record(const GaussianPipelines& pipelines, vk::CommandEncoder& encoder, const LayerBlurTarget& target);

}  // namespace kelp::render::layer_blur
