/*
 * Cycles frames through a ring of three buffers. For each frame the caller makes room, records the
 * copy, submits it and then reports the submission, which starts the mapping; finished frames are
 * taken from the front of the pending queue, with or without waiting.
 */
#include "kelp/tooling/record/readback.h"

#include <cstring>

#include "base/fatal.h"

namespace kelp::tooling::record {

std::vector<std::uint8_t> unpad_rows(std::span<const std::byte> mapped, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch) {
  const std::size_t row = std::size_t{width} * 4;
  std::vector<std::uint8_t> out(row * height);
  // With a width of 100 and a pitch of 512, row 2 is read from byte 1024 and lands at byte 800.
  for (std::uint32_t y = 0; y < height; ++y) std::memcpy(out.data() + y * row, mapped.data() + std::size_t{y} * pitch, row);
  return out;
}

Readback::Readback(const gpu::GpuContext& context, const gpu::OffscreenTarget& target)
    : context_(context),
      slots_(gpu::readback_ring(context.device, target.padded_bytes_per_row, target)),
      width_(target.width),
      height_(target.height),
      padded_(target.padded_bytes_per_row) {}

std::vector<ReadFrame> Readback::make_room() {
  std::vector<ReadFrame> out;
  if (pending_.size() < slots_.size()) return out;
  if (std::optional<ReadFrame> oldest = take(true)) out.push_back(std::move(*oldest));
  return out;
}

void Readback::copy(gpu::vk::CommandEncoder& encoder, const gpu::OffscreenTarget& target, headless::FrameCapture tag) {
  // Pending slots run in a row up to next_, so next_ is free while fewer than three are pending.
  if (pending_.size() >= slots_.size()) base::fatal("Readback::make_room first");
  encoder.copy_texture_to_buffer(target.texture, 0, 0, {width_, height_}, slots_[next_].buffer, 0, padded_);
  pending_.push_back({.tag = tag, .slot = next_, .submitted = false});
  next_ = (next_ + 1) % slots_.size();
}

void Readback::submitted() {
  for (PendingReadback& p : pending_) {
    if (p.submitted) continue;
    gpu::map_readback(slots_[p.slot], gpu::vk::MapMode::Read);
    p.submitted = true;
  }
}

std::optional<ReadFrame> Readback::take(bool wait) {
  if (pending_.empty()) return std::nullopt;
  const PendingReadback& oldest = pending_.front();
  // An unsubmitted copy has no mapping started, so waiting for it would not end.
  if (!oldest.submitted) base::fatal("Readback::submitted after submitting the copy");
  gpu::ReadbackSlot& slot = slots_[oldest.slot];
  if (!slot.readable()) {
    // Later slots are not looked at, which keeps the frames in order.
    if (!wait) return std::nullopt;
    while (!slot.readable()) context_.device->poll(true);
  }
  ReadFrame frame{.tag = oldest.tag,
                  .rgba = unpad_rows(slot.buffer->mapped_range(), width_, height_, padded_),
                  .width = width_,
                  .height = height_};
  // The rows are already copied out, since the mapped range ends here and the slot can then be
  // reused.
  gpu::unmap_readback(slot);
  pending_.pop_front();
  return frame;
}

std::vector<ReadFrame> Readback::poll() {
  context_.device->poll(false);
  std::vector<ReadFrame> out;
  while (std::optional<ReadFrame> frame = take(false)) out.push_back(std::move(*frame));
  return out;
}

std::vector<ReadFrame> Readback::drain() {
  std::vector<ReadFrame> out;
  while (std::optional<ReadFrame> frame = take(true)) out.push_back(std::move(*frame));
  return out;
}

}  // namespace kelp::tooling::record
