#pragma once
// Straight alpha for compositors that want it: the frame is drawn premultiplied into
// "premultiplied composition", and one full-screen pass writes it into the surface with
// every colour divided by its alpha.

#include <cstdint>
#include <memory>

#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu {

class AlphaConvert {
 public:
  AlphaConvert(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format, std::uint32_t width,
               std::uint32_t height);

  // A new composition when the size (each side at least 1) changed; the pipeline stays.
  void resize(std::uint32_t width, std::uint32_t height);
  // What the renderer draws the frame into.
  const std::shared_ptr<vk::TextureView>& composition() const { return view_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Records the "straight alpha" pass into `surface`, after the frame's own passes.
  void run(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& surface) const;

 private:
  void make_target(std::uint32_t width, std::uint32_t height);

  std::shared_ptr<vk::Device> device_;
  vk::TextureFormat format_;
  std::shared_ptr<vk::BindGroupLayout> layout_;
  std::shared_ptr<vk::RenderPipeline> pipeline_;
  std::shared_ptr<vk::Texture> texture_;
  std::shared_ptr<vk::TextureView> view_;
  std::shared_ptr<vk::BindGroup> group_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace kelp::gpu
