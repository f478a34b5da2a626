/*
 * Blurs a finished layer texture in place with a Gaussian split into a horizontal and a vertical
 * pass. Small blurs run at full size; larger ones shrink the layer first, blur the small copy and
 * scale it back up. `prepare` makes the textures and bindings for a layer, `update` writes the
 * pass parameters when size, sigma or dissolve change, and `record` encodes the passes. They must
 * run in that order, and `record` does nothing until `update` has set a size.
 */
#include "kelp/render/layer_blur.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "base/fatal.h"

namespace kelp::render::layer_blur {
namespace {

const std::uint32_t vertex_words[] = {
#include <fullscreen_vs.spv.inc>
};
const std::uint32_t axis_words[] = {
#include <layer_gaussian_0_0_fs.spv.inc>
};
const std::uint32_t dissolve_axis_words[] = {
#include <layer_gaussian_0_1_fs.spv.inc>
};
const std::uint32_t prefilter_words[] = {
#include <layer_gaussian_2_0_fs.spv.inc>
};
const std::uint32_t dissolve_prefilter_words[] = {
#include <layer_gaussian_2_1_fs.spv.inc>
};
const std::uint32_t resample_words[] = {
#include <layer_gaussian_3_0_fs.spv.inc>
};

// Indexes the pipeline array, so the order must match the `fragments` list in `pipeline`.
enum Pipeline : std::size_t { Axis = 0, DissolveAxis = 1, Prefilter = 2, DissolvePrefilter = 3, Resample = 4 };

// Fills the uniforms of one pass. `kind` is 0 for the horizontal axis, 1 for the vertical, 2 for
// the prefilter and 3 for the resample. The tap copy has no bound of its own and relies on
// `tap_table` stopping at `MAX_TAPS`.
Uniforms block(std::array<float, 2> used, float kind, std::array<float, 2> mapping, const std::vector<Tap>& taps) {
  Uniforms u;
  u.config[0] = used[0];
  u.config[1] = used[1];
  u.config[2] = kind;
  u.config[3] = static_cast<float>(taps.size());
  u.mapping[0] = mapping[0];
  u.mapping[1] = mapping[1];
  for (std::size_t i = 0; i < taps.size(); ++i) {
    u.taps[i][0] = taps[i].offset;
    u.taps[i][1] = taps[i].weight;
  }
  return u;
}

std::shared_ptr<vk::Texture> work_texture(const std::shared_ptr<vk::Device>& device, const char* label,
                                          const vk::Texture& like) {
  return std::make_shared<vk::Texture>(
      device, vk::TextureDesc{.label = label,
                              .width = like.width(),
                              .height = like.height(),
                              .format = vk::TextureFormat::Rgba16Float,
                              .usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::RENDER_ATTACHMENT});
}

std::shared_ptr<vk::BindGroup> input(const GaussianPipelines& p, const char* label,
                                     const std::shared_ptr<vk::TextureView>& source,
                                     const std::shared_ptr<vk::Buffer>& taps) {
  return std::make_shared<vk::BindGroup>(
      p.layout, label, std::vector<vk::BindEntry>{{0, source}, {1, p.sampler}, {2, vk::BufferBinding{taps}}});
}

// One triangle covers the viewport, which may be smaller than the output. The clear leaves the
// rest of the texture transparent, so no earlier contents remain there.
void pass(vk::CommandEncoder& encoder, const std::shared_ptr<vk::RenderPipeline>& pipeline,
          const std::shared_ptr<vk::BindGroup>& group, const std::shared_ptr<vk::TextureView>& output,
          std::array<float, 2> viewport) {
  vk::RenderPass p = encoder.begin_render_pass(
      {.label = "layer gaussian axis", .view = output, .load = vk::LoadClear{{0, 0, 0, 0}}});
  p.set_viewport(0, 0, viewport[0], viewport[1]);
  p.set_pipeline(pipeline);
  p.set_bind_group(0, group);
  p.draw(3, 1);
  p.end();
}

}  // namespace

// Merges neighbouring weights into one linearly filtered sample placed between them. For s = 1, n
// is 3: the centre weighs 0.399, weights 1 and 2 become a tap at 1.18 weighing 0.296, and weight 3
// stays alone at 3 with 0.004. Taps off the centre count on both sides, so the sum is 1.
std::vector<Tap> tap_table(float s) {
  const int n = static_cast<int>(std::max(std::ceil(3.0f * s), 0.0f));
  // A sigma of zero or less gives a single tap of weight 1, a plain copy, and avoids dividing by
  // zero below.
  if (n == 0) return {{0, 1}};
  auto g = [s](int k) { return std::exp(-0.5f * (static_cast<float>(k) / s) * (static_cast<float>(k) / s)); };
  float total = 1;
  for (int k = 1; k <= n; ++k) total += 2 * g(k);
  std::vector<Tap> taps{{0, 1 / total}};
  auto pair = [&](int first) {
    const float a = g(first);
    const float b = first + 1 <= n ? g(first + 1) : 0.0f;
    // Very small weights can underflow to zero, which would make the offset a division by zero.
    // Taps beyond `MAX_TAPS` are dropped.
    if (a + b > 0 && taps.size() < MAX_TAPS) {
      taps.push_back({static_cast<float>(first) + b / (a + b), (a + b) / total});
    }
  };
  pair(1);
  // Starts pairs at 3, 5, 7 and so on while the first of the pair is at most n.
  for (int k = 4; k - 2 < n; k += 2) pair(k - 1);
  return taps;
}

Plan plan(float width, float height, float sigma_in) {
  Plan out;
  const float sigma = std::clamp(sigma_in, 0.001f, 64.0f);
  out.sigma = sigma;
  // Shrinks only above a sigma of 3, and at most eightfold. Sigma 12 on 400 x 200 gives f = 4 and
  // a reduced size of 100 x 50.
  const float f = std::clamp(sigma / 3.0f, 1.0f, 8.0f);
  out.reduced = {std::ceil(width / f), std::ceil(height / f)};
  // Rounding up can undo a slight reduction: at sigma 3.3 a width of 5 becomes 4.5, then 5 again.
  // Both sides must match to skip the reduced path.
  out.direct = out.reduced[0] == width && out.reduced[1] == height;
  const std::array<float, 2> size{width, height};
  std::array<float, 2> m{1, 1};
  if (!out.direct) m = {width / out.reduced[0], height / out.reduced[1]};
  auto taps_for = [&](int axis) {
    const float ma = m[static_cast<std::size_t>(axis)];
    // Takes off the spread the reduction itself accounts for, then converts to reduced pixels:
    // sigma 12 at a scale of 4 gives sqrt(144 - 3.75) / 4, about 2.96. The scale never exceeds f,
    // so the root stays real.
    return tap_table(std::sqrt(sigma * sigma - (ma * ma - 1) / 4) / ma);
  };
  const auto x_taps = taps_for(0);
  const auto y_taps = taps_for(1);
  if (out.direct) {
    out.passes = {block(size, 0, {1, 1}, x_taps), block(size, 1, {1, 1}, y_taps)};
  } else {
    // The order is shared with `update`, which writes block i to buffer i, and with the bindings
    // `record` uses.
    out.passes = {block(size, 2, m, x_taps), block(out.reduced, 0, {1, 1}, x_taps),
                  block(out.reduced, 1, {1, 1}, y_taps), block(out.reduced, 3, {1 / m[0], 1 / m[1]}, y_taps)};
  }
  return out;
}

GaussianPipelines pipeline(const std::shared_ptr<vk::Device>& device) {
  GaussianPipelines p;
  p.layout = std::make_shared<vk::BindGroupLayout>(
      device, "gaussian inputs",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
                                   {1, vk::shader_stage::FRAGMENT, vk::BindingType::Sampler},
                                   {2, vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer}});
  auto layout = std::make_shared<vk::PipelineLayout>(device, "gaussian", std::vector{p.layout});
  p.sampler = std::make_shared<vk::Sampler>(
      device, vk::SamplerDesc{.label = "gaussian linear taps", .mag = vk::FilterMode::Linear, .min = vk::FilterMode::Linear});
  auto vertex = std::make_shared<vk::ShaderModule>(device, "layer gaussian", vertex_words);
  const std::span<const std::uint32_t> fragments[] = {axis_words, dissolve_axis_words, prefilter_words,
                                                      dissolve_prefilter_words, resample_words};
  for (std::size_t i = 0; i < p.pipelines.size(); ++i) {
    p.pipelines[i] = std::make_shared<vk::RenderPipeline>(
        device, vk::RenderPipelineDesc{
                    .label = "layer gaussian",
                    .layout = layout,
                    .vertex = {vertex, "main"},
                    .fragment = {std::make_shared<vk::ShaderModule>(device, "layer gaussian", fragments[i]), "main"},
                    .topology = vk::Topology::TriangleList,
                    .format = vk::TextureFormat::Rgba16Float,
                });
  }
  return p;
}

LayerBlurTarget prepare(const std::shared_ptr<vk::Device>& device, const GaussianPipelines& pipelines,
                        const std::shared_ptr<vk::Texture>& layer_target) {
  LayerBlurTarget t;
  t.scratch = work_texture(device, "layer gaussian scratch", *layer_target);
  t.scratch_view = std::make_shared<vk::TextureView>(t.scratch);
  t.target_view = std::make_shared<vk::TextureView>(layer_target);
  for (auto& b : t.taps) {
    b = std::make_shared<vk::Buffer>(device, vk::BufferDesc{.label = "gaussian taps",
                                                            .size = sizeof(Uniforms),
                                                            .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
  }
  // The third input reads buffer 3, for the resample. Buffer 2 is bound only once `update` makes
  // the reduced texture.
  t.inputs = {input(pipelines, "gaussian input", t.target_view, t.taps[0]),
              input(pipelines, "gaussian input", t.scratch_view, t.taps[1]),
              input(pipelines, "gaussian input", t.scratch_view, t.taps[3])};
  return t;
}

// NaN equals nothing and the size is gone, so the next `update` writes everything again. Until
// then `record` encodes no passes.
void spoil(LayerBlurTarget& target) {
  target.size.reset();
  target.sigma = std::numeric_limits<float>::quiet_NaN();
}

// Returns whether the reduced texture was created, not whether parameters changed.
bool update(LayerBlurTarget& target, const std::shared_ptr<vk::Device>& device, const GaussianPipelines& pipelines,
            gpu::StagingBelt& belt, std::array<float, 2> size, bool dissolve, float sigma) {
  // The same clamp as in `plan`, so sigmas of 70 and 64 count as equal and cause no rewrite.
  const float clamped = std::clamp(sigma, 0.001f, 64.0f);
  if (target.size == size && target.sigma == clamped && target.dissolve == dissolve) return false;
  target.size = size;
  target.sigma = clamped;
  target.dissolve = dissolve;
  const Plan p = plan(size[0], size[1], sigma);
  target.reduced_size = p.reduced;
  bool made = false;
  // Made on first need and kept afterwards, even if a later sigma takes the direct path.
  if (!p.direct && !target.reduced) {
    target.reduced = work_texture(device, "gaussian reduced work", *target.scratch);
    target.reduced_view = std::make_shared<vk::TextureView>(target.reduced);
    target.reduced_input = input(pipelines, "gaussian reduced input", target.reduced_view, target.taps[2]);
    made = true;
  }
  for (std::size_t i = 0; i < p.passes.size(); ++i) {
    belt.write_buffer(target.taps[i], 0,
                      {reinterpret_cast<const std::byte*>(&p.passes[i]), sizeof(Uniforms)});
  }
  return made;
}

namespace {
// Needs `size` to be set; callers check that first.
bool direct_path(const LayerBlurTarget& target) { return target.reduced_size == *target.size; }

std::uint64_t texture_bytes(const std::shared_ptr<vk::Texture>& t) {
  // Four channels of 16 bits make 8 bytes a texel.
  return t ? static_cast<std::uint64_t>(t->width()) * t->height() * 8 : 0;
}
}  // namespace

std::size_t pass_count(const LayerBlurTarget& target) {
  if (!target.size) return 0;
  return direct_path(target) ? 2 : 4;
}

std::uint64_t work_bytes(const LayerBlurTarget& target) {
  return texture_bytes(target.scratch) + texture_bytes(target.reduced);
}

// The passes alternate between textures, so none samples what it writes. Direct: layer to scratch,
// then back. Reduced: layer to scratch, scratch to reduced, reduced to scratch, then scratch to
// the layer at full size. Only the first pass reads the layer's own pixels, so only it has a
// dissolve variant.
void record(const GaussianPipelines& pipelines, vk::CommandEncoder& encoder, const LayerBlurTarget& target) {
  if (!target.size) return;
  const auto& size = *target.size;
  const auto& pl = pipelines.pipelines;
  if (direct_path(target)) {
    pass(encoder, pl[target.dissolve ? DissolveAxis : Axis], target.inputs[0], target.scratch_view, size);
    pass(encoder, pl[Axis], target.inputs[1], target.target_view, size);
    return;
  }
  if (!target.reduced) base::fatal("reduced layer blur without its work texture");
  const auto& reduced = target.reduced_size;
  pass(encoder, pl[target.dissolve ? DissolvePrefilter : Prefilter], target.inputs[0], target.scratch_view, reduced);
  pass(encoder, pl[Axis], target.inputs[1], target.reduced_view, reduced);
  pass(encoder, pl[Axis], target.reduced_input, target.scratch_view, reduced);
  pass(encoder, pl[Resample], target.inputs[2], target.target_view, size);
}

}  // namespace kelp::render::layer_blur
