#pragma once
// Every CPU-to-GPU upload of the renderer: bytes are copied at once into persistently
// mapped staging chunks, the copies are encoded later (into the frame's encoder or
// one of the belt's own), and each used chunk comes back mapped after submission to
// be written again. Copies of the handle share one belt.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu {

inline constexpr std::uint64_t CHUNK_MINIMUM = 131072;
inline constexpr std::uint64_t FLUSH_THRESHOLD = 16777216;
inline constexpr std::uint64_t FREE_CHUNK_SIZE_CAP = 1048576;
inline constexpr std::size_t FREE_CHUNK_COUNT_CAP = 8;
inline constexpr std::uint64_t FREE_BYTES_CAP = 4194304;
inline constexpr std::uint64_t BUFFER_WRITE_ALIGNMENT = 8;
inline constexpr std::uint64_t BUFFER_SIZE_GRANULE = 4;
inline constexpr std::uint64_t TEXTURE_WRITE_ALIGNMENT = 256;

struct StagingChunk {
  std::shared_ptr<vk::Buffer> buffer;  // "kelp staging"
  std::uint64_t size = 0;
  std::uint64_t cursor = 0;
  std::byte* view = nullptr;  // the mapped view, taken at the first write after each mapping
};

struct BufferCopy {
  std::shared_ptr<vk::Buffer> target;
  std::uint64_t target_offset = 0;
  std::shared_ptr<vk::Buffer> source;
  std::uint64_t source_offset = 0;
  std::uint64_t size = 0;
};

struct TextureCopy {
  std::shared_ptr<vk::Texture> target;
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
  std::uint32_t bytes_per_row = 0;  // padded
  std::shared_ptr<vk::Buffer> source;
  std::uint64_t source_offset = 0;
  std::uint64_t staged = 0;
};

using PendingCopy = std::variant<BufferCopy, TextureCopy>;

class StagingBelt {
 public:
  StagingBelt(std::shared_ptr<vk::Device> device, std::shared_ptr<vk::Queue> queue);

  void write_buffer(const std::shared_ptr<vk::Buffer>& target, std::uint64_t offset, std::span<const std::byte> bytes);
  void write_texture(const std::shared_ptr<vk::Texture>& texture, std::uint32_t first_row,
                     std::span<const std::byte> bytes);
  // Encodes the pending copies into `encoder`; its chunks come back once it ran.
  void finish(vk::CommandEncoder& encoder);
  // Encodes and submits the pending copies on the belt's own encoder ("kelp uploads").
  void flush();
  void receive_chunks();
  std::uint64_t epoch() const { return shared_->epoch->load(std::memory_order_acquire); }

  // What tests look at.
  std::vector<PendingCopy> pending() const;
  std::vector<std::uint64_t> active_chunk_sizes() const;
  std::vector<std::uint64_t> free_chunk_sizes() const;
  std::uint64_t staged_bytes() const;
  bool dirty() const { return shared_->dirty.load(std::memory_order_acquire); }

 private:
  struct State {
    std::shared_ptr<vk::Device> device;
    std::shared_ptr<vk::Queue> queue;
    std::optional<base::Sender<std::shared_ptr<StagingChunk>>> sender;
    std::optional<base::Receiver<std::shared_ptr<StagingChunk>>> receiver;
    std::vector<std::shared_ptr<StagingChunk>> active;
    std::vector<std::shared_ptr<StagingChunk>> free;
    std::vector<PendingCopy> pending;
    std::uint64_t staged = 0;
  };
  struct Shared {
    std::mutex mutex;
    State state;
    std::atomic<bool> dirty{false};
    std::shared_ptr<std::atomic<std::uint64_t>> epoch = std::make_shared<std::atomic<std::uint64_t>>(0);
  };
  struct Place {
    StagingChunk* chunk;
    std::uint64_t offset;
  };

  Place find_place(State& s, std::uint64_t size, std::uint64_t alignment);
  void receive_locked(State& s);
  void submit_pending(State& s);
  void encode_copies(State& s, vk::CommandEncoder& encoder);

  std::shared_ptr<Shared> shared_;
};

}  // namespace kelp::gpu
