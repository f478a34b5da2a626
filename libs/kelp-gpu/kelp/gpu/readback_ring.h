#pragma once
// The ring through which the frames of a headless run or a virtual desktop
// are read back from the GPU: three host-readable buffers, each paired with
// the state of its mapping, sized for one offscreen target.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu {

// How far a slot's mapping has come.
enum class SlotState : std::uint32_t {
  free = 0,      // the GPU may copy a frame into the buffer
  mapping = 1,   // a mapping was asked for; its data is not readable yet
  readable = 2,  // the mapped data holds the copied frame
};

struct ReadbackSlot {
  std::shared_ptr<vk::Buffer> buffer;  // "readback ring"
  std::shared_ptr<std::atomic<std::uint32_t>> state = std::make_shared<std::atomic<std::uint32_t>>(0);
  bool readable() const { return state->load(std::memory_order_acquire) == static_cast<std::uint32_t>(SlotState::readable); }
};

// Three slots of (padded bytes per row) x (target height) bytes, map-read
// and copy destination, not mapped, each with its state free.
std::array<ReadbackSlot, 3> readback_ring(const std::shared_ptr<vk::Device>& device, std::uint32_t padded_bytes_per_row,
                                          const OffscreenTarget& target);

// Starts mapping the slot's buffer for reading; it is readable once the GPU
// layer says so. A slot mapped again before its unmap stops the program
// ("map readback"): a frame would then be read while the GPU may still be
// writing the next one into it.
void map_readback(ReadbackSlot& slot, vk::MapMode mode);
// Gives the slot's buffer back to the GPU once its frame has been read.
void unmap_readback(ReadbackSlot& slot);

}  // namespace kelp::gpu
