/*
 * Creates the buffers of a readback ring and moves each slot through free, mapping and readable,
 * with an atomic state shared between the slot and its map callback.
 */
#include "kelp/gpu/readback_ring.h"

#include "base/fatal.h"

namespace kelp::gpu {

std::array<ReadbackSlot, 3> readback_ring(const std::shared_ptr<vk::Device>& device, std::uint32_t padded_bytes_per_row,
                                          const OffscreenTarget& target) {
  std::array<ReadbackSlot, 3> slots;
  for (ReadbackSlot& slot : slots) {
    slot.buffer = std::make_shared<vk::Buffer>(
        device, vk::BufferDesc{.label = "readback ring",
                               .size = static_cast<std::uint64_t>(padded_bytes_per_row) * target.height,
                               .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST,
                               .mapped_at_creation = false});
  }
  return slots;
}

void map_readback(ReadbackSlot& slot, vk::MapMode mode) {
  // A variable, because a failed exchange writes the state it found into it.
  std::uint32_t free = static_cast<std::uint32_t>(SlotState::free);
  if (!slot.state->compare_exchange_strong(free, static_cast<std::uint32_t>(SlotState::mapping))) {
    base::fatal("map readback");
  }
  // The callback holds the state itself, not the slot, so the slot may be moved meanwhile. Its
  // release store pairs with the acquire load in readable().
  vk::Buffer::map_async(slot.buffer, mode, [state = slot.state](vk::WorkResult r) {
    if (r != vk::WorkResult::Done) base::fatal("map readback");
    state->store(static_cast<std::uint32_t>(SlotState::readable), std::memory_order_release);
  });
}

void unmap_readback(ReadbackSlot& slot) {
  // Unmapped before the state says free, or a new mapping could start on a buffer still mapped.
  slot.buffer->unmap();
  slot.state->store(static_cast<std::uint32_t>(SlotState::free), std::memory_order_release);
}

}  // namespace kelp::gpu
