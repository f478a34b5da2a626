/*
 * Draws a desktop picture on the GPU: a backdrop, then the windows in list order with soft shadows
 * under those that cast one. The constructor builds the pipelines and puts the prepared backdrop
 * into an upload buffer, which the first call of frame copies to its texture. Each frame refreshes
 * the window uniforms, blurs the shadow masks at quarter size, then draws everything in one pass
 * on the target. Textures, buffers and bind groups belonging to a window are kept between frames
 * under the window's id. The backdrop itself is cropped, resized and flattened on the CPU.
 */
#include "kelp/tooling/desktop/composite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kelp/gpu/offscreen.h"

namespace kelp::desktop::composite {
namespace {

namespace vk = gpu::vk;

// The included files supply the comma-separated SPIR-V words of the shaders, so they must be
// generated before this file is compiled.
const std::uint32_t vs_full_words[] = {
#include <desktop_vs_full.spv.inc>
};
const std::uint32_t vs_window_words[] = {
#include <desktop_vs_window.spv.inc>
};
const std::uint32_t vs_shadow_words[] = {
#include <desktop_vs_shadow.spv.inc>
};
const std::uint32_t fs_backdrop_words[] = {
#include <desktop_fs_backdrop.spv.inc>
};
const std::uint32_t fs_window_words[] = {
#include <desktop_fs_window.spv.inc>
};
const std::uint32_t fs_mask_words[] = {
#include <desktop_fs_mask.spv.inc>
};
const std::uint32_t fs_blur_x_words[] = {
#include <desktop_fs_blur_x.spv.inc>
};
const std::uint32_t fs_blur_y_words[] = {
#include <desktop_fs_blur_y.spv.inc>
};
const std::uint32_t fs_shadow_words[] = {
#include <desktop_fs_shadow.spv.inc>
};

// Used both as the blur of the key window's shadow and for the padding in mask_geometry. It has to
// stay the largest blur in shadow_look, or wider shadows would be cut off at the mask's border.
constexpr float kKeySigmaPoints = 14;
// The masks hold a single coverage channel, in half floats rather than 8-bit steps, so a wide blur
// keeps its smooth gradient.
constexpr auto kMaskFormat = vk::TextureFormat::R16Float;

std::uint32_t round_to_u32(double v) { return static_cast<std::uint32_t>(std::lround(v)); }

// Cubic weight for a sample at distance t. It is 1 at 0 and 0 at 1 and 2, so an unscaled grid is
// reproduced exactly. Between 1 and 2 it is negative, for example -0.0625 at 1.5, so sums can
// overshoot the input's range.
float catmull_rom(float t) {
  t = std::abs(t);
  if (t < 1) return 1.5f * t * t * t - 2.5f * t * t + 1;
  if (t < 2) return -0.5f * t * t * t + 2.5f * t * t - 4 * t + 2;
  return 0;
}

// One axis of a resize: `src` lines of `n` pixels into lines of `m`, read
// with `at(line, i)` and written with `put(line, j, rgba)`.
template <class At, class Put>
void resample_axis(std::uint32_t lines, std::uint32_t n, std::uint32_t m, At at, Put put) {
  const float ratio = static_cast<float>(n) / static_cast<float>(m);
  // When shrinking, the kernel is stretched by the ratio so that every source pixel contributes
  // and fine detail does not alias. When enlarging, it keeps its natural reach of two pixels to
  // either side.
  const float support = 2 * std::max(ratio, 1.0f);
  const float stretch = std::max(ratio, 1.0f);
  for (std::uint32_t j = 0; j < m; ++j) {
    // Maps pixel centres to pixel centres. From 4 pixels to 2 the ratio is 2, so target 0 is
    // centred at 0.5 between sources 0 and 1, and the samples run from -3 to 4.
    const float centre = (static_cast<float>(j) + 0.5f) * ratio - 0.5f;
    const int from = static_cast<int>(std::floor(centre - support)) + 1;
    const int to = static_cast<int>(std::floor(centre + support));
    for (std::uint32_t line = 0; line < lines; ++line) {
      std::array<float, 4> sum{};
      float total = 0;
      for (int i = from; i <= to; ++i) {
        const float wgt = catmull_rom((static_cast<float>(i) - centre) / stretch);
        if (wgt == 0) continue;
        // Samples beyond the border repeat the edge pixel, so the picture does not darken towards
        // its edges.
        const std::uint32_t k = static_cast<std::uint32_t>(std::clamp(i, 0, static_cast<int>(n) - 1));
        const std::array<float, 4> px = at(line, k);
        for (int c = 0; c < 4; ++c) sum[c] += wgt * px[c];
        total += wgt;
      }
      // Dividing by the weights actually used keeps a flat colour flat, since sampled weights need
      // not add up to exactly 1.
      for (float& s : sum) s = total != 0 ? s / total : 0;
      put(line, j, sum);
    }
  }
}

// Resizes across first, then down. The intermediate picture stays in floats, so overshoot and
// fractions survive until the single rounding and clamping at the end. Neither size may be zero.
pixels::RgbaImage resized(const pixels::RgbaImage& in, std::uint32_t w, std::uint32_t h) {
  std::vector<float> across(static_cast<std::size_t>(w) * in.height * 4);
  resample_axis(
      in.height, in.width, w,
      [&](std::uint32_t y, std::uint32_t x) {
        const std::uint8_t* p = &in.pixels[(static_cast<std::size_t>(y) * in.width + x) * 4];
        return std::array<float, 4>{float(p[0]), float(p[1]), float(p[2]), float(p[3])};
      },
      [&](std::uint32_t y, std::uint32_t x, const std::array<float, 4>& v) {
        std::copy(v.begin(), v.end(), &across[(static_cast<std::size_t>(y) * w + x) * 4]);
      });
  pixels::RgbaImage out{.width = w, .height = h, .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  resample_axis(
      w, in.height, h,
      [&](std::uint32_t x, std::uint32_t y) {
        const float* p = &across[(static_cast<std::size_t>(y) * w + x) * 4];
        return std::array<float, 4>{p[0], p[1], p[2], p[3]};
      },
      [&](std::uint32_t x, std::uint32_t y, const std::array<float, 4>& v) {
        for (int c = 0; c < 4; ++c)
          out.pixels[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
              static_cast<std::uint8_t>(std::clamp(std::lround(v[c]), 0l, 255l));
      });
  return out;
}

std::shared_ptr<vk::Texture> texture(const gpu::GpuContext& c, const char* label, std::uint32_t w, std::uint32_t h,
                                     vk::TextureFormat format, std::uint32_t usage) {
  return std::make_shared<vk::Texture>(c.device,
                                       vk::TextureDesc{.label = label, .width = w, .height = h, .format = format, .usage = usage});
}

}  // namespace

// Lengths are in points, and frame multiplies them by the scale. The key window gets the deeper,
// wider and darker shadow; `blur` is used as the sigma of the blur.
ShadowLook shadow_look(bool key_window) {
  return key_window ? ShadowLook{.offset = 14, .blur = kKeySigmaPoints, .opacity = 0.5f}
                    : ShadowLook{.offset = 5, .blur = 6, .opacity = 0.32f};
}

// Sizes the quarter-resolution mask with room for three sigmas of the widest blur. The padding is
// a multiple of 4, so it covers whole mask pixels, and the + 3 rounds the size up. At scale 1,
// 10.5 rounds up to 11, the padding is 44, and a window 101 pixels wide gets a mask of 48.
MaskGeometry mask_geometry(std::uint32_t pw, std::uint32_t ph, float scale) {
  const auto n = static_cast<std::uint32_t>(std::ceil(kKeySigmaPoints * 3 * scale / 4));
  const std::uint32_t pad = 4 * n;
  return {.pad = pad,
          .width = std::max(1u, (pw + 2 * pad + 3) / 4),
          .height = std::max(1u, (ph + 2 * pad + 3) / 4)};
}

Crop cover_crop(std::uint32_t bw, std::uint32_t bh, std::uint32_t w, std::uint32_t h) {
  std::uint32_t cw = bw, ch = bh;
  // Compares the aspect ratios by cross multiplication, in 64 bits to avoid both rounding and
  // overflow. A 200 x 100 picture for a 100 x 100 output is too wide: the width is cut to 100 and
  // x becomes 50. The clamp keeps at least one pixel for extreme ratios.
  if (static_cast<std::uint64_t>(bw) * h > static_cast<std::uint64_t>(bh) * w) {
    cw = std::clamp(round_to_u32(static_cast<double>(w) * bh / h), 1u, bw);
  } else {
    ch = std::clamp(round_to_u32(static_cast<double>(h) * bw / w), 1u, bh);
  }
  return {.x = (bw - cw) / 2, .y = (bh - ch) / 2, .width = cw, .height = ch};
}

pixels::RgbaImage prepare_backdrop(const pixels::RgbaImage& picture, std::uint32_t w, std::uint32_t h) {
  const Crop c = cover_crop(picture.width, picture.height, w, h);
  pixels::RgbaImage cut{.width = c.width, .height = c.height};
  cut.pixels.resize(static_cast<std::size_t>(c.width) * c.height * 4);
  for (std::uint32_t y = 0; y < c.height; ++y)
    std::memcpy(&cut.pixels[static_cast<std::size_t>(y) * c.width * 4],
                &picture.pixels[(static_cast<std::size_t>(y + c.y) * picture.width + c.x) * 4], std::size_t{c.width} * 4);
  // A cut that already has the output's size skips the resampling and keeps its exact pixels.
  pixels::RgbaImage out = c.width == w && c.height == h ? std::move(cut) : resized(cut, w, h);
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    const unsigned a = out.pixels[i + 3];
    // Flattens the picture onto black: a channel of 200 with alpha 128 becomes 100. The backdrop
    // is drawn without blending, so it must be opaque by itself.
    for (int k = 0; k < 3; ++k) out.pixels[i + k] = static_cast<std::uint8_t>(out.pixels[i + k] * a / 255);
    out.pixels[i + 3] = 255;
  }
  return out;
}

// What one window keeps between frames. The first size and texture fields record what the rest was
// built for. The bind groups are named after the texture they read: a_group samples mask_a and
// b_group samples mask_b.
struct Compositor::Resources {
  std::uint32_t pw = 0, ph = 0;
  MaskGeometry mask;
  std::shared_ptr<vk::Texture> window;
  std::shared_ptr<vk::Buffer> uniform;
  std::shared_ptr<vk::TextureView> mask_a, mask_b;
  std::shared_ptr<vk::BindGroup> window_group, a_group, b_group;
};

Compositor::Compositor(const gpu::GpuContext& context, vk::TextureFormat format, std::uint32_t w, std::uint32_t h,
                       const pixels::RgbaImage& backdrop)
    : context_(context), width_(w), height_(h) {
  const std::shared_ptr<vk::Device>& device = context.device;
  // One layout serves all six pipelines, so any bind group made here fits any of them. Just the
  // uniform is visible to the vertex stage as well.
  layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "desktop",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::VERTEX | vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer},
                                   {1, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
                                   {2, vk::shader_stage::FRAGMENT, vk::BindingType::Sampler}});
  auto pipeline_layout = std::make_shared<vk::PipelineLayout>(device, "desktop", std::vector{layout_});
  sampler_ = std::make_shared<vk::Sampler>(
      device, vk::SamplerDesc{.label = "desktop shadow", .mag = vk::FilterMode::Linear, .min = vk::FilterMode::Linear});
  const auto module = [&](std::span<const std::uint32_t> words) {
    return std::make_shared<vk::ShaderModule>(device, "desktop", words);
  };
  const auto pipeline = [&](const char* label, std::span<const std::uint32_t> vs, std::span<const std::uint32_t> fs,
                            vk::TextureFormat target, std::optional<vk::BlendState> blend) {
    return std::make_shared<vk::RenderPipeline>(device, vk::RenderPipelineDesc{.label = label,
                                                                               .layout = pipeline_layout,
                                                                               .vertex = {module(vs), "main"},
                                                                               .fragment = {module(fs), "main"},
                                                                               .topology = vk::Topology::TriangleList,
                                                                               .format = target,
                                                                               .blend = blend});
  };
  // The backdrop and the mask passes overwrite their target, while the window and shadow pipelines
  // blend over what is there. Their shaders must therefore output colour already multiplied by
  // alpha.
  backdrop_ = pipeline("desktop backdrop", vs_full_words, fs_backdrop_words, format, std::nullopt);
  window_ = pipeline("desktop window", vs_window_words, fs_window_words, format, vk::BLEND_PREMULTIPLIED);
  shadow_ = pipeline("desktop shadow", vs_shadow_words, fs_shadow_words, format, vk::BLEND_PREMULTIPLIED);
  mask_ = pipeline("desktop mask", vs_full_words, fs_mask_words, kMaskFormat, std::nullopt);
  blur_x_ = pipeline("desktop blur x", vs_full_words, fs_blur_x_words, kMaskFormat, std::nullopt);
  blur_y_ = pipeline("desktop blur y", vs_full_words, fs_blur_y_words, kMaskFormat, std::nullopt);

  const pixels::RgbaImage prepared = prepare_backdrop(backdrop, w, h);
  backdrop_texture_ = texture(context, "desktop backdrop", w, h, format,
                              vk::texture_usage::COPY_DST | vk::texture_usage::TEXTURE_BINDING);
  // Copies from a buffer to a texture need padded rows, so the stride can exceed w * 4 bytes and
  // the picture has to be copied row by row.
  const std::uint32_t row = gpu::padded_bytes_per_row(w);
  backdrop_upload_ = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "desktop backdrop",
                             .size = std::uint64_t{row} * h,
                             .usage = vk::buffer_usage::MAP_WRITE | vk::buffer_usage::COPY_SRC,
                             .mapped_at_creation = true});
  std::span<std::byte> bytes = backdrop_upload_->mapped_range();
  for (std::uint32_t y = 0; y < h; ++y)
    std::memcpy(bytes.data() + std::size_t{row} * y, &prepared.pixels[std::size_t{y} * w * 4], std::size_t{w} * 4);
  // The buffer must be unmapped before the GPU may read it in the copy that frame records.
  backdrop_upload_->unmap();
  // The shared layout demands a buffer at binding 0, so the backdrop's group gets one of its own
  // even though nothing is written to it.
  auto uniform = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "desktop window", .size = 64, .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
  backdrop_group_ = std::make_shared<vk::BindGroup>(
      layout_, "desktop",
      std::vector<vk::BindEntry>{{0, vk::BufferBinding{uniform}}, {1, std::make_shared<vk::TextureView>(backdrop_texture_)}, {2, sampler_}});
}

// Defined here because destroying the owned Resources needs the complete type, which this file
// declares.
Compositor::~Compositor() = default;

Compositor::Resources& Compositor::resources_of(const WindowDraw& w, float scale) {
  auto it = std::ranges::find_if(windows_, [&](const auto& e) { return e.first == w.id; });
  if (it == windows_.end()) {
    // Entries are held by pointer so that growing the list leaves them in place: frame collects
    // their addresses while later windows may still be added.
    windows_.emplace_back(w.id, std::make_unique<Resources>());
    it = windows_.end() - 1;
  }
  Resources& r = *it->second;
  if (r.window == w.texture && r.pw == w.pw && r.ph == w.ph) return r;
  r.pw = w.pw;
  r.ph = w.ph;
  // Holding the texture keeps its address from being reused, so the pointer comparison above
  // cannot mistake a new texture for the old one.
  r.window = w.texture;
  r.mask = mask_geometry(w.pw, w.ph, scale);
  const std::shared_ptr<vk::Device>& device = context_.device;
  r.uniform = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "desktop window", .size = 64, .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
  constexpr std::uint32_t usage = vk::texture_usage::RENDER_ATTACHMENT | vk::texture_usage::TEXTURE_BINDING;
  // The blur needs two textures because a pass cannot sample the texture it is drawing into.
  r.mask_a = std::make_shared<vk::TextureView>(texture(context_, "desktop shadow", r.mask.width, r.mask.height, kMaskFormat, usage));
  r.mask_b = std::make_shared<vk::TextureView>(texture(context_, "desktop shadow", r.mask.width, r.mask.height, kMaskFormat, usage));
  const auto group = [&](const std::shared_ptr<vk::TextureView>& view) {
    return std::make_shared<vk::BindGroup>(
        layout_, "desktop", std::vector<vk::BindEntry>{{0, vk::BufferBinding{r.uniform}}, {1, view}, {2, sampler_}});
  };
  // The three groups differ in their texture alone and share the window's uniform, so one upload
  // serves the mask, blur, shadow and window draws.
  r.window_group = group(w.view);
  r.a_group = group(r.mask_a);
  r.b_group = group(r.mask_b);
  return r;
}

// Fills a fresh mapped buffer and records a copy from it, so the new values take effect in order
// with the encoder's other commands. It must be called outside a render pass, and the struct has
// to fit the 64 bytes of both buffers.
void Compositor::write_uniform(vk::CommandEncoder& encoder, const std::shared_ptr<vk::Buffer>& buffer,
                               const WindowUniform& u) {
  auto staging = std::make_shared<vk::Buffer>(
      context_.device, vk::BufferDesc{.label = "desktop window", .size = 64,
                                      .usage = vk::buffer_usage::MAP_WRITE | vk::buffer_usage::COPY_SRC,
                                      .mapped_at_creation = true});
  std::memcpy(staging->mapped_range().data(), &u, sizeof u);
  staging->unmap();
  encoder.copy_buffer_to_buffer(staging, 0, buffer, 0, sizeof u);
}

void Compositor::frame(vk::CommandEncoder& encoder, const std::vector<WindowDraw>& windows, float scale,
                       const std::shared_ptr<vk::TextureView>& target) {
  // The upload buffer doubles as the flag for a pending backdrop. It is dropped once the copy is
  // recorded, so the first encoder passed in must really be submitted: later frames do not repeat
  // the copy.
  if (backdrop_upload_) {
    encoder.copy_buffer_to_texture(backdrop_upload_, 0, gpu::padded_bytes_per_row(width_), backdrop_texture_, 0, 0,
                                   {width_, height_});
    backdrop_upload_.reset();
  }
  // Runs parallel to `windows`: drawn[i] belongs to windows[i]. Ids must be unique within a frame,
  // or two windows would share one uniform and the later copy would decide the place of both.
  std::vector<Resources*> drawn;
  for (const WindowDraw& w : windows) {
    Resources& r = resources_of(w, scale);
    const ShadowLook look = shadow_look(w.key_window);
    // Origin and size are already in pixels, while the shadow's offset and the corner radius are
    // scaled from points. Sigma is also divided by 4 to match the mask's resolution: 14 points at
    // scale 2 become 7 mask pixels.
    write_uniform(encoder, r.uniform,
                  {.origin = {w.origin_x, w.origin_y},
                   .size = {float(w.pw), float(w.ph)},
                   .out_size = {float(width_), float(height_)},
                   .shadow_offset = {0, look.offset * scale},
                   .mask_size = {float(r.mask.width), float(r.mask.height)},
                   .radius = w.corner_radius * scale,
                   .pad = float(r.mask.pad),
                   .sigma = look.blur * scale * 0.25f,
                   .opacity = look.opacity,
                   .encoded = w.encoded ? 1.0f : 0.0f,
                   .unused = 0});
    drawn.push_back(&r);
  }
  // Draws one triangle into a cleared texture. No vertex buffer is bound, so the vertex shader has
  // to derive the three corners from the vertex index.
  const auto full_pass = [&](const char* label, const std::shared_ptr<vk::TextureView>& into,
                             const std::shared_ptr<vk::RenderPipeline>& pipeline, const std::shared_ptr<vk::BindGroup>& from) {
    vk::RenderPass pass = encoder.begin_render_pass({.label = label, .view = into, .load = vk::LoadClear{}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, from);
    pass.draw(3, 1);
    pass.end();
  };
  // Shadows are prepared before the target's pass begins, because render passes cannot be nested.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (!windows[i].casts_shadow) continue;
    Resources& r = *drawn[i];
    // The window's shape goes into mask_a, the horizontal blur from there into mask_b, and the
    // vertical blur back into mask_a. The result has to end in mask_a, since the shadow draw below
    // binds a_group.
    full_pass("desktop mask", r.mask_a, mask_, r.window_group);
    full_pass("desktop blur x", r.mask_b, blur_x_, r.a_group);
    full_pass("desktop blur y", r.mask_a, blur_y_, r.b_group);
  }
  vk::RenderPass pass = encoder.begin_render_pass({.label = "desktop", .view = target, .load = vk::LoadClear{}});
  pass.set_pipeline(backdrop_);
  pass.set_bind_group(0, backdrop_group_);
  pass.draw(3, 1);
  // List order is stacking order, from back to front. A window's shadow is drawn right before the
  // window itself, so it falls on the windows behind it and is covered by its own window.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    Resources& r = *drawn[i];
    if (windows[i].casts_shadow) {
      pass.set_pipeline(shadow_);
      pass.set_bind_group(0, r.a_group);
      // Six vertices make the two triangles of a rectangle, again without a vertex buffer.
      pass.draw(6, 1);
    }
    pass.set_pipeline(window_);
    pass.set_bind_group(0, r.window_group);
    pass.draw(6, 1);
  }
  pass.end();
}

}  // namespace kelp::desktop::composite
