#pragma once
// Command encoding: copies, render passes (dynamic rendering), timestamp writes and
// buffer maps that wait for the encoder's own submission; the queue that submits.
// Every command is ordered after all earlier ones by a full memory barrier, which
// is what the renderer's few passes per frame need and keeps images in one layout.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu::vk {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

struct LoadClear {
  Color color;
};
struct LoadKeep {};
using LoadOp = std::variant<LoadClear, LoadKeep>;

struct TimestampWrites {
  std::shared_ptr<QuerySet> query_set;
  std::optional<std::uint32_t> beginning;
  std::optional<std::uint32_t> end;
};

struct RenderPassDesc {
  std::string label;
  std::shared_ptr<TextureView> view;
  LoadOp load = LoadClear{};
  std::optional<TimestampWrites> timestamps;
};

struct Extent {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct EncoderState;

// One open render pass of an encoder; ends with `end` or when dropped.
class RenderPass {
 public:
  RenderPass() = default;
  explicit RenderPass(EncoderState* state) : state_(state) {}
  RenderPass(RenderPass&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  RenderPass& operator=(RenderPass&& other) noexcept;
  ~RenderPass() { end(); }

  bool open() const { return state_ != nullptr; }
  void set_pipeline(const std::shared_ptr<RenderPipeline>& pipeline);
  void set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group);
  void set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset = 0);
  void set_viewport(float x, float y, float width, float height, float min_depth = 0.0f, float max_depth = 1.0f);
  void set_scissor(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  // Sets the pixels of a rectangle of the target to `color`, as a clearing load would.
  void clear(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, const Color& color);
  void draw(std::uint32_t vertices, std::uint32_t instances, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void end();

 private:
  EncoderState* state_ = nullptr;
};

// A finished encoder: submit it, or drop it (its map callbacks then hear Discarded).
class CommandBuffer {
 public:
  CommandBuffer() = default;
  CommandBuffer(std::shared_ptr<Device> device, Device::Work work, bool spoiled);
  CommandBuffer(CommandBuffer&&) noexcept = default;
  CommandBuffer& operator=(CommandBuffer&&) noexcept = default;
  ~CommandBuffer();
  // Hands the work over (for the queue).
  Device::Work take();
  bool spoiled() const { return spoiled_; }
  Device* device() const { return device_.get(); }

 private:
  std::shared_ptr<Device> device_;
  Device::Work work_;
  bool spoiled_ = false;
};

class CommandEncoder {
 public:
  CommandEncoder(std::shared_ptr<Device> device, std::string label);
  ~CommandEncoder();
  CommandEncoder(CommandEncoder&&) noexcept;
  CommandEncoder& operator=(CommandEncoder&&) noexcept;

  const std::string& label() const;
  // Labels of the render passes begun so far, in order.
  const std::vector<std::string>& pass_labels() const;

  RenderPass begin_render_pass(const RenderPassDesc& desc);
  void copy_buffer_to_buffer(const std::shared_ptr<Buffer>& source, std::uint64_t source_offset,
                             const std::shared_ptr<Buffer>& target, std::uint64_t target_offset, std::uint64_t size);
  // Rows of `extent` from `source` (bytes_per_row apart) into mip 0 of `target` at (x, y).
  void copy_buffer_to_texture(const std::shared_ptr<Buffer>& source, std::uint64_t offset, std::uint32_t bytes_per_row,
                              const std::shared_ptr<Texture>& target, std::uint32_t x, std::uint32_t y, Extent extent);
  void copy_texture_to_buffer(const std::shared_ptr<Texture>& source, std::uint32_t x, std::uint32_t y, Extent extent,
                              const std::shared_ptr<Buffer>& target, std::uint64_t offset, std::uint32_t bytes_per_row);
  // Copies `extent` texels from (sx, sy) of `source` to (dx, dy) of `target`; the two
  // must share a format.
  void copy_texture_to_texture(const std::shared_ptr<Texture>& source, std::uint32_t sx, std::uint32_t sy,
                               const std::shared_ptr<Texture>& target, std::uint32_t dx, std::uint32_t dy,
                               Extent extent);
  void resolve_query_set(const std::shared_ptr<QuerySet>& set, std::uint32_t first, std::uint32_t count,
                         const std::shared_ptr<Buffer>& target, std::uint64_t offset);
  // Maps `buffer` once this encoder's commands have run; Discarded when never submitted.
  void map_on_submit(const std::shared_ptr<Buffer>& buffer, MapMode mode, WorkCallback callback);

  CommandBuffer finish();

 private:
  std::unique_ptr<EncoderState> state_;
};

class Queue {
 public:
  explicit Queue(std::shared_ptr<Device> device) : device_(std::move(device)) {}
  // Submits in order. A buffer whose encoding met a GPU error, or any buffer of a
  // failed device, is dropped: false then.
  bool submit(CommandBuffer buffer) const;
  void on_submitted_work_done(WorkCallback callback) const { device_->after_submitted_work(std::move(callback)); }
  // Nanoseconds per timestamp tick.
  float timestamp_period() const { return device_->limits().timestamp_period; }
  Device& device() const { return *device_; }

 private:
  std::shared_ptr<Device> device_;
};

}  // namespace kelp::gpu::vk
