#pragma once
// Frames brought back from the GPU without the frame loop waiting for the
// frame it has just drawn: a small ring of host-readable buffers, each frame
// copied into the next one and mapped once its copy was submitted; frames
// come out in the order they were copied, with the tag their copy carried.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/readback_ring.h"
#include "kelp/tooling/capture.h"

namespace kelp::tooling::record {

// A frame out of the ring: its tag and its packed RGBA rows.
struct ReadFrame {
  headless::FrameCapture tag;
  std::vector<std::uint8_t> rgba;
  // The size the frame was drawn at: a window resized since has a target of another size.
  std::uint32_t width = 0, height = 0;
};

class Readback {
 public:
  // The GPU's readback ring for `target`'s size.
  Readback(const gpu::GpuContext& context, const gpu::OffscreenTarget& target);

  // When every slot is pending, the oldest frame, waited for; else nothing.
  std::vector<ReadFrame> make_room();
  // Records the copy of the whole target into the next slot.
  void copy(gpu::vk::CommandEncoder& encoder, const gpu::OffscreenTarget& target, headless::FrameCapture tag);
  // After the copy's submission: starts the mapping of every copied slot.
  void submitted();
  // The frames whose mapping has completed, in order, without waiting.
  std::vector<ReadFrame> poll();
  // Every pending frame, waited for.
  std::vector<ReadFrame> drain();

  std::uint32_t padded_bytes_per_row() const { return padded_; }
  std::size_t pending() const { return pending_.size(); }

 private:
  struct PendingReadback {
    headless::FrameCapture tag;
    std::size_t slot = 0;
    bool submitted = false;
  };

  std::optional<ReadFrame> take(bool wait);

  const gpu::GpuContext& context_;
  std::array<gpu::ReadbackSlot, 3> slots_;
  std::deque<PendingReadback> pending_;
  std::size_t next_ = 0;
  std::uint32_t width_ = 0, height_ = 0, padded_ = 0;
};

// The first width x 4 bytes of each of `height` rows `pitch` apart.
std::vector<std::uint8_t> unpad_rows(std::span<const std::byte> mapped, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch);

}  // namespace kelp::tooling::record
