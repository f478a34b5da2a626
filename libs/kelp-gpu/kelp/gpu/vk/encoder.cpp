/*
 * Records GPU commands into a one-time command buffer and hands it to the device for submission.
 * CommandEncoder owns an EncoderState on the heap, and the RenderPass it gives out writes through
 * a plain pointer to that state, so a pass must end before finish() is called. Each recorded
 * object is also added to the work's keep list, which holds it until the GPU is done. A missing
 * object or a device error spoils the encoder instead of failing the call: recording goes quiet,
 * and Queue::submit drops the finished buffer. Pending map callbacks still hear how it ended.
 */
#include "kelp/gpu/vk/encoder.h"

#include "base/fatal.h"

namespace kelp::gpu::vk {
namespace {

// The one region of a copy between a buffer with rows of `row_texels` and a texture.
VkBufferImageCopy copy_region(std::uint64_t offset, std::uint32_t row_texels, std::uint32_t x, std::uint32_t y,
                              Extent extent) {
  // Vulkan counts the row length in texels, not bytes, and a value of 0 means rows are packed to
  // the extent's width. An image height of 0 likewise means the rows follow each other without a
  // gap.
  return {
      .bufferOffset = offset,
      .bufferRowLength = row_texels,
      .bufferImageHeight = 0,
      .imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
      .imageOffset = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0},
      .imageExtent = {extent.width, extent.height, 1},
  };
}

}  // namespace

// Everything one encoder and its open pass share. It sits behind a unique_ptr, so moving the
// encoder leaves the pointer held by a RenderPass valid.
struct EncoderState {
  std::shared_ptr<Device> device;
  std::string label;
  Device::Work work;
  std::uint64_t errors_at_start = 0;
  // Never reset: once set, usable() stays false and the finished buffer is dropped.
  bool spoiled = false;
  bool in_pass = false;
  bool rendering = false;  // between vkCmdBeginRendering and its end
  std::optional<TimestampWrites> pass_timestamps;
  std::shared_ptr<RenderPipeline> pipeline;
  std::array<std::shared_ptr<BindGroup>, 4> groups;
  // One bit per slot in `groups` that must be bound again before the next draw.
  std::uint32_t dirty_groups = 0;
  std::vector<std::string> pass_labels;
  // Held here until finish() or the destructor turns them into work callbacks, so each callback is
  // told the result.
  std::vector<std::pair<std::shared_ptr<Buffer>, WorkCallback>> maps;

  VkCommandBuffer cmd() const { return work.commands; }
  bool usable() const { return !spoiled && work.commands != VK_NULL_HANDLE; }
  void keep(std::shared_ptr<const void> object) { work.keep.push_back(std::move(object)); }
  // A command that would name a missing object spoils the whole encoder.
  bool require(bool present) {
    if (!present) spoiled = true;
    return usable();
  }
  // A full barrier before each copy, resolve or pass makes earlier writes visible to it without
  // tracking single resources. Images are used in the GENERAL layout throughout, so no layout
  // change is needed. Callers run it outside rendering, after outside_pass().
  void barrier() const {
    const VkMemoryBarrier b{
        .sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER,
        .srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT,
        .dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT,
    };
    vkCmdPipelineBarrier(work.commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                         &b, 0, nullptr, 0, nullptr);
  }
  // Misuse of the call order stops the program, unlike a missing object, which only spoils the
  // encoder.
  void outside_pass(const char* what) const {
    if (in_pass) base::fatal(std::string("kelp: ") + what + " inside a render pass");
  }
};

// Ends the pass held so far before taking the other one. This does not help to chain passes of one
// encoder by assignment: the right side runs first, and begin_render_pass() stops the program
// while the old pass is open.
RenderPass& RenderPass::operator=(RenderPass&& other) noexcept {
  if (this != &other) {
    end();
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

void RenderPass::set_pipeline(const std::shared_ptr<RenderPipeline>& pipeline) {
  if (state_ == nullptr || !state_->require(pipeline && pipeline->handle() != VK_NULL_HANDLE)) return;
  vkCmdBindPipeline(state_->cmd(), VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->handle());
  state_->keep(pipeline);
  state_->pipeline = pipeline;
  // A new pipeline may have a different layout, which can invalidate the bound sets, so all four
  // slots are marked for rebinding.
  state_->dirty_groups = 0xF;
}

// Nothing is bound yet, because binding needs the pipeline's layout; draw() does it. Groups may
// therefore be set before the pipeline. The index must be below 4, or at() throws.
void RenderPass::set_bind_group(std::uint32_t index, const std::shared_ptr<BindGroup>& group) {
  if (state_ == nullptr || !state_->require(group && group->handle() != VK_NULL_HANDLE)) return;
  state_->groups.at(index) = group;
  state_->dirty_groups |= 1u << index;
  state_->keep(group);
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const std::shared_ptr<Buffer>& buffer, std::uint64_t offset) {
  if (state_ == nullptr || !state_->require(buffer && buffer->handle() != VK_NULL_HANDLE)) return;
  const VkBuffer handle = buffer->handle();
  const VkDeviceSize off = offset;
  vkCmdBindVertexBuffers(state_->cmd(), slot, 1, &handle, &off);
  state_->keep(buffer);
}

void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  if (state_ == nullptr || !state_->usable()) return;
  const VkViewport v{x, y, width, height, min_depth, max_depth};
  vkCmdSetViewport(state_->cmd(), 0, 1, &v);
}

void RenderPass::set_scissor(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  if (state_ == nullptr || !state_->usable()) return;
  const VkRect2D r{{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}};
  vkCmdSetScissor(state_->cmd(), 0, 1, &r);
}

// Clears by rectangle inside the pass, independent of the bound pipeline. Empty rectangles are
// left out because Vulkan does not allow them, and the rectangle must lie within the render area.
void RenderPass::clear(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, const Color& color) {
  if (state_ == nullptr || !state_->usable() || width == 0 || height == 0) return;
  const VkClearAttachment attachment{
      .aspectMask = VK_IMAGE_ASPECT_COLOR_BIT,
      .colorAttachment = 0,
      .clearValue = {.color = {.float32 = {static_cast<float>(color.r), static_cast<float>(color.g),
                                           static_cast<float>(color.b), static_cast<float>(color.a)}}}};
  const VkClearRect rect{.rect = {{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, {width, height}},
                         .baseArrayLayer = 0,
                         .layerCount = 1};
  vkCmdClearAttachments(state_->cmd(), 1, &attachment, 1, &rect);
}

// Spoils the encoder when no pipeline is set. Otherwise it binds just the marked slots that hold a
// group: with groups 0 and 2 set and a mask of 0xF, slots 1 and 3 are skipped. If only group 2
// changes afterwards, the mask is 0b0100 and the next draw binds that one alone.
void RenderPass::draw(std::uint32_t vertices, std::uint32_t instances, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
  if (state_ == nullptr || !state_->require(state_->pipeline != nullptr)) return;
  for (std::uint32_t i = 0; i < state_->groups.size(); ++i) {
    if ((state_->dirty_groups & (1u << i)) == 0 || !state_->groups[i]) continue;
    const VkDescriptorSet set = state_->groups[i]->handle();
    vkCmdBindDescriptorSets(state_->cmd(), VK_PIPELINE_BIND_POINT_GRAPHICS, state_->pipeline->layout(), i, 1, &set, 0,
                            nullptr);
  }
  state_->dirty_groups = 0;
  vkCmdDraw(state_->cmd(), vertices, instances, first_vertex, first_instance);
}

// Clearing state_ first makes a second call do nothing. `rendering`, not usable(), decides whether
// to close: a pass spoiled midway must still be ended, while one without a view never began. The
// pipeline and groups are dropped so that the next pass has to set its own.
void RenderPass::end() {
  if (state_ == nullptr) return;
  EncoderState& s = *state_;
  state_ = nullptr;
  s.in_pass = false;
  if (!s.rendering) return;
  s.rendering = false;
  vkCmdEndRendering(s.cmd());
  if (s.pass_timestamps && s.pass_timestamps->end) {
    vkCmdWriteTimestamp(s.cmd(), VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, s.pass_timestamps->query_set->handle(),
                        *s.pass_timestamps->end);
  }
  s.pass_timestamps.reset();
  s.pipeline.reset();
  s.groups = {};
}

CommandBuffer::CommandBuffer(std::shared_ptr<Device> device, Device::Work work, bool spoiled)
    : device_(std::move(device)), work_(std::move(work)), spoiled_(spoiled) {}

// A buffer that was never submitted gives its work back here, so the pool is freed and the
// callbacks hear Discarded. After take() both the pool and the callbacks are empty, and nothing
// happens.
CommandBuffer::~CommandBuffer() {
  if (device_ && (work_.pool != VK_NULL_HANDLE || !work_.callbacks.empty())) device_->discard(std::move(work_));
}

// Exchanged rather than moved, because moving would leave a copy of the raw pool handle behind and
// the destructor would discard it again.
Device::Work CommandBuffer::take() { return std::exchange(work_, Device::Work{}); }

CommandEncoder::CommandEncoder(std::shared_ptr<Device> device, std::string label)
    : state_(std::make_unique<EncoderState>()) {
  EncoderState& s = *state_;
  s.device = std::move(device);
  s.label = std::move(label);
  // Read before anything can fail, so that an error reported below already counts against this
  // encoder.
  s.errors_at_start = s.device->error_count();
  s.work.pool = s.device->create_command_pool();
  if (s.work.pool == VK_NULL_HANDLE) {
    s.device->report_error("no command pool");
    s.spoiled = true;
    return;
  }
  const VkCommandBufferAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
      .commandPool = s.work.pool,
      .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
      .commandBufferCount = 1,
  };
  // On failure the pool stays in `work` and is destroyed when the work is discarded.
  if (vkAllocateCommandBuffers(s.device->handle(), &alloc, &s.work.commands) != VK_SUCCESS) {
    s.device->report_error("no command buffer");
    s.work.commands = VK_NULL_HANDLE;
    s.spoiled = true;
    return;
  }
  const VkCommandBufferBeginInfo begin{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
      .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT,
  };
  vkBeginCommandBuffer(s.work.commands, &begin);
  s.device->name(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<std::uint64_t>(s.work.commands), s.label);
}

// state_ is null after finish() or a move, and then there is nothing to give back.
CommandEncoder::~CommandEncoder() {
  if (!state_) return;
  // Never finished: nothing runs, maps hear Discarded.
  for (auto& [buffer, callback] : state_->maps) state_->work.callbacks.push_back(std::move(callback));
  state_->maps.clear();
  state_->device->discard(std::move(state_->work));
}

CommandEncoder::CommandEncoder(CommandEncoder&&) noexcept = default;
// The old state goes into a temporary encoder whose destructor discards it. Moving the pointer
// alone would delete the state without freeing its pool or telling its callbacks.
CommandEncoder& CommandEncoder::operator=(CommandEncoder&& other) noexcept {
  if (this != &other) {
    CommandEncoder dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

const std::string& CommandEncoder::label() const { return state_->label; }
const std::vector<std::string>& CommandEncoder::pass_labels() const { return state_->pass_labels; }

RenderPass CommandEncoder::begin_render_pass(const RenderPassDesc& desc) {
  EncoderState& s = *state_;
  s.outside_pass("a render pass");
  s.pass_labels.push_back(desc.label);
  if (!s.require(desc.view && desc.view->handle() != VK_NULL_HANDLE)) {
    // The caller still gets a pass object, whose calls record nothing. Marking it open keeps the
    // order checks the same as for a real pass until end().
    s.in_pass = true;
    return RenderPass(&s);
  }
  s.keep(desc.view);
  s.barrier();
  // Queries must be reset before they are written, and a reset is not allowed inside rendering, so
  // this comes before vkCmdBeginRendering. With beginning 0 and end 1, both are reset here, 0 is
  // written now, and 1 is written by RenderPass::end().
  if (desc.timestamps && s.require(desc.timestamps->query_set && desc.timestamps->query_set->handle() != VK_NULL_HANDLE)) {
    const auto& t = *desc.timestamps;
    s.keep(t.query_set);
    for (const auto index : {t.beginning, t.end}) {
      if (index) vkCmdResetQueryPool(s.cmd(), t.query_set->handle(), *index, 1);
    }
    if (t.beginning) vkCmdWriteTimestamp(s.cmd(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, t.query_set->handle(), *t.beginning);
    s.pass_timestamps = t;
  }
  const Texture& texture = *desc.view->texture();
  VkRenderingAttachmentInfo color{
      .sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO,
      .imageView = desc.view->handle(),
      .imageLayout = VK_IMAGE_LAYOUT_GENERAL,
      .loadOp = VK_ATTACHMENT_LOAD_OP_LOAD,
      .storeOp = VK_ATTACHMENT_STORE_OP_STORE,
  };
  if (const auto* clear = std::get_if<LoadClear>(&desc.load)) {
    color.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    color.clearValue.color.float32[0] = static_cast<float>(clear->color.r);
    color.clearValue.color.float32[1] = static_cast<float>(clear->color.g);
    color.clearValue.color.float32[2] = static_cast<float>(clear->color.b);
    color.clearValue.color.float32[3] = static_cast<float>(clear->color.a);
  }
  const VkRenderingInfo info{
      .sType = VK_STRUCTURE_TYPE_RENDERING_INFO,
      .renderArea = {{0, 0}, {texture.width(), texture.height()}},
      .layerCount = 1,
      .colorAttachmentCount = 1,
      .pColorAttachments = &color,
  };
  vkCmdBeginRendering(s.cmd(), &info);
  s.rendering = true;
  s.in_pass = true;
  // Viewport and scissor start out covering the whole texture, so a caller needs to set them only
  // for a smaller area.
  RenderPass pass(&s);
  pass.set_viewport(0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height()));
  pass.set_scissor(0, 0, texture.width(), texture.height());
  return pass;
}

void CommandEncoder::copy_buffer_to_buffer(const std::shared_ptr<Buffer>& source, std::uint64_t source_offset,
                                           const std::shared_ptr<Buffer>& target, std::uint64_t target_offset,
                                           std::uint64_t size) {
  EncoderState& s = *state_;
  s.outside_pass("a copy");
  // A copy of zero bytes returns before the handle check and so cannot spoil the encoder. The
  // pointers must not be null; only their handles are tested.
  if (size == 0 || !s.require(source->handle() != VK_NULL_HANDLE && target->handle() != VK_NULL_HANDLE)) return;
  s.barrier();
  const VkBufferCopy region{source_offset, target_offset, size};
  vkCmdCopyBuffer(s.cmd(), source->handle(), target->handle(), 1, &region);
  s.keep(source);
  s.keep(target);
}

void CommandEncoder::copy_buffer_to_texture(const std::shared_ptr<Buffer>& source, std::uint64_t offset,
                                            std::uint32_t bytes_per_row, const std::shared_ptr<Texture>& target,
                                            std::uint32_t x, std::uint32_t y, Extent extent) {
  EncoderState& s = *state_;
  s.outside_pass("a copy");
  if (extent.width == 0 || extent.height == 0) return;
  if (!s.require(source->handle() != VK_NULL_HANDLE && target->handle() != VK_NULL_HANDLE)) return;
  // Turns the byte stride into texels: 1024 bytes per row at 4 bytes per texel gives 256. A format
  // without a known size counts as 4 bytes. The stride should be a whole multiple of the texel
  // size, as the division rounds down.
  const std::uint32_t texel = texel_bytes(target->format()).value_or(4);
  s.barrier();
  const VkBufferImageCopy region = copy_region(offset, bytes_per_row / texel, x, y, extent);
  vkCmdCopyBufferToImage(s.cmd(), source->handle(), target->handle(), VK_IMAGE_LAYOUT_GENERAL, 1, &region);
  s.keep(source);
  s.keep(target->image());
}

void CommandEncoder::copy_texture_to_buffer(const std::shared_ptr<Texture>& source, std::uint32_t x, std::uint32_t y,
                                            Extent extent, const std::shared_ptr<Buffer>& target, std::uint64_t offset,
                                            std::uint32_t bytes_per_row) {
  EncoderState& s = *state_;
  s.outside_pass("a copy");
  if (extent.width == 0 || extent.height == 0) return;
  if (!s.require(source->handle() != VK_NULL_HANDLE && target->handle() != VK_NULL_HANDLE)) return;
  const std::uint32_t texel = texel_bytes(source->format()).value_or(4);
  s.barrier();
  const VkBufferImageCopy region = copy_region(offset, bytes_per_row / texel, x, y, extent);
  vkCmdCopyImageToBuffer(s.cmd(), source->handle(), VK_IMAGE_LAYOUT_GENERAL, target->handle(), 1, &region);
  // The texture's image is kept rather than the Texture itself, since the image is what the
  // command reads.
  s.keep(source->image());
  s.keep(target);
}

void CommandEncoder::copy_texture_to_texture(const std::shared_ptr<Texture>& source, std::uint32_t sx,
                                             std::uint32_t sy, const std::shared_ptr<Texture>& target,
                                             std::uint32_t dx, std::uint32_t dy, Extent extent) {
  EncoderState& s = *state_;
  s.outside_pass("a copy");
  if (extent.width == 0 || extent.height == 0) return;
  if (!s.require(source->handle() != VK_NULL_HANDLE && target->handle() != VK_NULL_HANDLE)) return;
  s.barrier();
  const VkImageCopy region{
      .srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
      .srcOffset = {static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), 0},
      .dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
      .dstOffset = {static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), 0},
      .extent = {extent.width, extent.height, 1},
  };
  vkCmdCopyImage(s.cmd(), source->handle(), VK_IMAGE_LAYOUT_GENERAL, target->handle(), VK_IMAGE_LAYOUT_GENERAL, 1,
                 &region);
  s.keep(source->image());
  s.keep(target->image());
}

// Writes one 64-bit value per query, 8 bytes apart: first 2, count 2 and offset 16 put query 2 at
// byte 16 and query 3 at byte 24. The copy waits for the results, so every query in the range must
// have been written.
void CommandEncoder::resolve_query_set(const std::shared_ptr<QuerySet>& set, std::uint32_t first, std::uint32_t count,
                                       const std::shared_ptr<Buffer>& target, std::uint64_t offset) {
  EncoderState& s = *state_;
  s.outside_pass("a query resolve");
  if (count == 0 || !s.require(set->handle() != VK_NULL_HANDLE && target->handle() != VK_NULL_HANDLE)) return;
  s.barrier();
  vkCmdCopyQueryPoolResults(s.cmd(), set->handle(), first, count, target->handle(), offset, sizeof(std::uint64_t),
                            VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
  s.keep(set);
  s.keep(target);
}

// Only stores the request; the map mode is ignored. The callback runs once the work is done,
// failed or discarded.
void CommandEncoder::map_on_submit(const std::shared_ptr<Buffer>& buffer, MapMode, WorkCallback callback) {
  state_->maps.emplace_back(buffer, std::move(callback));
}

// Closes the recording and moves the work into a CommandBuffer. state_ is null afterwards, and the
// other methods use it unchecked, so the encoder must not record again.
CommandBuffer CommandEncoder::finish() {
  EncoderState& s = *state_;
  s.outside_pass("finish");
  if (s.work.commands != VK_NULL_HANDLE) {
    // Host reads of what the commands wrote (read-back, timestamps) follow them.
    const VkMemoryBarrier b{
        .sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER,
        .srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT,
        .dstAccessMask = VK_ACCESS_HOST_READ_BIT,
    };
    vkCmdPipelineBarrier(s.cmd(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &b, 0, nullptr,
                         0, nullptr);
    vkEndCommandBuffer(s.cmd());
  }
  for (auto& [buffer, callback] : s.maps) {
    // The buffer stops being mapped before submission and counts as mapped again only when the
    // work ends as Done. set_mapped() runs before the caller's callback, so that callback already
    // finds it mapped. The captured pointer keeps the buffer alive until then.
    buffer->unmap();
    s.work.callbacks.push_back([buffer, cb = std::move(callback)](WorkResult r) mutable {
      if (r == WorkResult::Done) buffer->set_mapped();
      cb(r);
    });
  }
  s.maps.clear();
  // Any error the device reported since the encoder was made counts, even one from elsewhere: a
  // count of 2 at the start and 3 now drops this buffer.
  const bool spoiled = s.spoiled || s.device->error_count() != s.errors_at_start;
  CommandBuffer out(s.device, std::move(s.work), spoiled);
  // Deletes the state directly, so ~CommandEncoder finds null and does not discard the pool that
  // `out` now owns.
  state_.reset();
  return out;
}

// Takes the buffer by value, so returning early destroys it, and its destructor discards the work.
bool Queue::submit(CommandBuffer buffer) const {
  if (buffer.spoiled() || device_->lost()) {
    // The frame met a GPU error: it is dropped, and its map callbacks hear Discarded.
    return false;
  }
  // Frees work that has already finished, so the in-flight list stays short even if the caller
  // never polls.
  device_->poll(false);
  return device_->submit(buffer.take());
}

}  // namespace kelp::gpu::vk
