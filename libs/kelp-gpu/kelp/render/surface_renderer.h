#pragma once
// Draws native surfaces inside the renderer's frames: uploads a surface's current video
// frame into plane textures once per new frame, fits the image into the record's node,
// writes one uniform block per record and draws it at its position in the stream. It also
// owns the timestamp pool and the completion thread of surface frame timing.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "kelp/gpu/staging_belt.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/draw/display_list.h"
#include "kelp/draw/native_surface.h"
#include "kelp/render/surface_timing.h"

namespace kelp::render {

namespace vk = gpu::vk;

// The video shader's uniform block (144 bytes).
struct VideoUniforms {
  draw::Vec4 viewport;  // target width, height; target origin
  draw::Vec4 node;
  draw::Vec4 image;
  draw::Vec4 radii;
  draw::Vec4 clip;
  draw::UVec4 fade;
  draw::Vec4 color;     // format code, BT.709, transfer (2: as stored), opacity
  draw::Vec4 sampling;  // pixel-exact, frame width, height, mirrored
  draw::Vec4 orient;
};
static_assert(sizeof(VideoUniforms) == 144);

struct ImageFit {
  draw::Vec4 image;  // x, y, width, height
  bool exact = false;
};

// Where a frame of fw x fh texels with `orientation` sits in the record's node.
ImageFit fit_image(const draw::SurfaceRecord& record, std::uint32_t fw, std::uint32_t fh,
                   const std::array<std::int8_t, 4>& orientation);

VideoUniforms video_uniforms(const draw::SurfaceRecord& record, const draw::VideoFrame& frame, bool mirrored, bool linear_off,
                             std::uint32_t width, std::uint32_t height);

struct SurfaceEntry {
  std::shared_ptr<vk::Texture> plane0;
  std::shared_ptr<vk::Texture> plane1;  // plane 0 again for BGRA
  std::shared_ptr<const draw::VideoFrame> frame;
};

struct SurfaceItem {
  std::shared_ptr<draw::NativeSurface> surface;
  std::shared_ptr<vk::BindGroup> group;    // "video frame"
  std::shared_ptr<vk::Buffer> uniforms;    // "video node"
  std::shared_ptr<SurfaceEntry> entry;
  std::uint32_t stream_position = 0;
  bool drawn = false;
};

class SurfaceRenderer {
 public:
  SurfaceRenderer(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format);

  void add_format(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format);
  std::shared_ptr<vk::RenderPipeline> pipeline(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format,
                                               bool dissolve) const;
  void ensure_dissolve(const std::shared_ptr<vk::Device>& device);
  bool has_dissolve() const { return dissolve_.has_value(); }
  void set_belt(std::shared_ptr<gpu::StagingBelt> belt) { belt_ = std::move(belt); }
  void set_linear_off(bool off) { linear_off_ = off; }

  void prepare(const std::shared_ptr<vk::Device>& device, std::span<const draw::SurfaceRecord> records, std::uint32_t width,
               std::uint32_t height);
  // Rewrites item `index`'s viewport as (width, height, x, y).
  void write_uniforms(std::size_t index, const draw::Vec4& rect);
  void draw(vk::RenderPass& pass, std::size_t index, vk::TextureFormat pass_format, bool dissolve);
  std::shared_ptr<vk::Texture> write_plane(const std::shared_ptr<vk::Device>& device, std::uint32_t width,
                                           std::uint32_t height, vk::TextureFormat format,
                                           std::span<const std::uint8_t> bytes);

  // Timing: the slot of the frame being prepared, the flag the encoding sets when it wrote
  // the frame's timestamps, and the submission step.
  const std::shared_ptr<TimestampPool::Slot>& frame_slot() const { return slot_; }
  const std::shared_ptr<TimestampPool>& pool() const { return pool_; }
  void set_timestamps_written() { timestamps_written_ = true; }
  bool read_timestamps(const vk::Queue& queue, vk::CommandEncoder encoder);

  const std::vector<SurfaceItem>& items() const { return items_; }
  std::size_t entry_count() const { return entries_.size(); }
  std::uint64_t plane_uploads() const { return plane_uploads_; }

 private:
  struct Record {  // one timing record
    std::shared_ptr<draw::NativeSurface> surface;
    std::shared_ptr<SurfaceEntry> entry;
    std::chrono::steady_clock::time_point submitted;
    std::uint64_t frame_id = 0;
  };
  void write(const std::shared_ptr<vk::Buffer>& buffer, std::uint64_t offset, std::span<const std::byte> bytes);

  std::shared_ptr<vk::Device> device_;
  std::unique_ptr<CompletionThread> completion_;
  std::vector<std::pair<vk::TextureFormat, std::shared_ptr<vk::RenderPipeline>>> others_;
  std::vector<SurfaceItem> items_;
  std::optional<std::pair<vk::TextureFormat, std::shared_ptr<vk::RenderPipeline>>> dissolve_;
  std::shared_ptr<vk::RenderPipeline> primary_;
  std::shared_ptr<vk::BindGroupLayout> layout_;  // "video"
  std::shared_ptr<vk::PipelineLayout> pipeline_layout_;
  std::shared_ptr<vk::ShaderModule> vertex_, fragment_;
  std::shared_ptr<vk::Sampler> sampler_;  // "video linear"
  std::map<std::shared_ptr<draw::NativeSurface>, std::shared_ptr<SurfaceEntry>> entries_;
  std::shared_ptr<TimestampPool> pool_;
  std::shared_ptr<TimestampPool::Slot> slot_;
  std::shared_ptr<gpu::StagingBelt> belt_;
  vk::TextureFormat format_;
  bool linear_off_ = false;
  bool timestamps_written_ = false;
  std::uint64_t plane_uploads_ = 0;
};

}  // namespace kelp::render
