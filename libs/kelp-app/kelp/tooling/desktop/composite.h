#pragma once
// The virtual desktop's compositor: the separately drawn windows of a run
// turned into one screen image, a backdrop scaled to fill the output and on
// it every visible window, bottom to top, with rounded corners and a soft
// drop shadow whose size tells the key window from the others.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"
#include "kelp/pixels/image_decode.h"

namespace kelp::desktop::composite {

// The 64-byte uniform record of one window, as the shader reads it.
struct WindowUniform {
  float origin[2];
  float size[2];
  float out_size[2];
  float shadow_offset[2];
  float mask_size[2];
  float radius;
  float pad;
  float sigma;
  float opacity;
  float encoded;  // 1: the texels are sRGB-encoded values, decoded before they are composited
  float unused;
};
static_assert(sizeof(WindowUniform) == 64);

// The shadow's look, in points before the scale.
struct ShadowLook {
  float offset = 0, blur = 0, opacity = 0;
  bool operator==(const ShadowLook&) const = default;
};
ShadowLook shadow_look(bool key_window);

struct MaskGeometry {
  std::uint32_t pad = 0;  // pixels around the window
  std::uint32_t width = 1, height = 1;  // texels
  bool operator==(const MaskGeometry&) const = default;
};
// The same margin for every window: three key-window deviations in whole texels.
MaskGeometry mask_geometry(std::uint32_t pw, std::uint32_t ph, float scale);

// Where a backdrop is cut to fill the output (cover, centred).
struct Crop {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Crop&) const = default;
};
Crop cover_crop(std::uint32_t bw, std::uint32_t bh, std::uint32_t w, std::uint32_t h);
// Cut, resized to the output (Catmull-Rom) and flattened onto black.
pixels::RgbaImage prepare_backdrop(const pixels::RgbaImage& picture, std::uint32_t w, std::uint32_t h);

// One window to draw: its texture (pw x ph), where it sits and how it looks.
struct WindowDraw {
  std::uint64_t id = 0;  // stable per window: its resources are kept under it
  std::shared_ptr<gpu::vk::Texture> texture;
  std::shared_ptr<gpu::vk::TextureView> view;
  std::uint32_t pw = 1, ph = 1;
  float origin_x = 0, origin_y = 0;  // output pixels
  float corner_radius = 0;           // points
  bool key_window = false;
  bool casts_shadow = true;
  // The window blends sRGB-encoded values: its texture holds them unconverted.
  bool encoded = false;
};

class Compositor {
 public:
  // The shared objects and the prepared backdrop, for an output of w x h pixels.
  Compositor(const gpu::GpuContext& context, gpu::vk::TextureFormat format, std::uint32_t w, std::uint32_t h,
             const pixels::RgbaImage& backdrop);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Records the shadow passes and the composite pass into `target`.
  void frame(gpu::vk::CommandEncoder& encoder, const std::vector<WindowDraw>& windows, float scale,
             const std::shared_ptr<gpu::vk::TextureView>& target);

 private:
  struct Resources;
  Resources& resources_of(const WindowDraw& w, float scale);
  void write_uniform(gpu::vk::CommandEncoder& encoder, const std::shared_ptr<gpu::vk::Buffer>& buffer,
                     const WindowUniform& u);

  const gpu::GpuContext& context_;
  std::uint32_t width_, height_;
  std::shared_ptr<gpu::vk::BindGroupLayout> layout_;
  std::shared_ptr<gpu::vk::Sampler> sampler_;
  std::shared_ptr<gpu::vk::RenderPipeline> backdrop_, window_, shadow_, mask_, blur_x_, blur_y_;
  std::shared_ptr<gpu::vk::Texture> backdrop_texture_;
  std::shared_ptr<gpu::vk::BindGroup> backdrop_group_;
  std::shared_ptr<gpu::vk::Buffer> backdrop_upload_;
  std::vector<std::pair<std::uint64_t, std::unique_ptr<Resources>>> windows_;
};

}  // namespace kelp::desktop::composite
