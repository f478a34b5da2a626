/*
 * Copies upload bytes into mapped chunks under one mutex, lists a pending copy for each write, and
 * turns that list into encoder commands on finish, on flush, or when too much is staged. A chunk
 * goes from the active list into a submission callback, through the channel into the free list,
 * and back to active when a write finds no room elsewhere. The callback uses only the channel and
 * the epoch counter, so it needs neither the mutex nor a living belt. The atomic dirty flag lets
 * an idle finish or flush return without locking.
 */
#include "kelp/gpu/staging_belt.h"

#include <bit>
#include <cstring>

#include "base/fatal.h"

namespace kelp::gpu {
namespace {

// Rounds v up to a multiple of a, which must not be zero: 12 and 8 give 19 / 8 * 8 = 16, and 16
// stays 16.
std::uint64_t round_up(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

}  // namespace

StagingBelt::StagingBelt(std::shared_ptr<vk::Device> device, std::shared_ptr<vk::Queue> queue)
    : shared_(std::make_shared<Shared>()) {
  auto [sender, receiver] = base::channel<std::shared_ptr<StagingChunk>>();
  State& s = shared_->state;
  s.device = std::move(device);
  s.queue = std::move(queue);
  s.sender.emplace(std::move(sender));
  s.receiver.emplace(std::move(receiver));
}

void StagingBelt::write_buffer(const std::shared_ptr<vk::Buffer>& target, std::uint64_t offset,
                               std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  std::lock_guard lock(shared_->mutex);
  State& s = shared_->state;
  const std::uint64_t size = round_up(bytes.size(), BUFFER_SIZE_GRANULE);
  // Must come before find_place, because submitting hands away the active chunks. A sum exactly at
  // the threshold still fits, and a single larger write with nothing pending is staged whole.
  if (s.staged + size > FLUSH_THRESHOLD) submit_pending(s);
  const Place place = find_place(s, size, BUFFER_WRITE_ALIGNMENT);
  std::memcpy(place.chunk->view + place.offset, bytes.data(), bytes.size());
  // Counts the rounded size of each write, but not the gaps that alignment leaves between writes.
  s.staged += size;
  // Set before the copy is listed, yet still under the mutex: a finish that sees the flag waits
  // for the lock and then finds the copy.
  shared_->dirty.store(true, std::memory_order_release);
  s.pending.push_back(BufferCopy{
      .target = target,
      .target_offset = offset,
      .source = place.chunk->buffer,
      .source_offset = place.offset,
      .size = bytes.size(),
  });
}

void StagingBelt::write_texture(const std::shared_ptr<vk::Texture>& texture, std::uint32_t first_row,
                                std::span<const std::byte> bytes) {
  const auto texel = vk::texel_bytes(texture->format());
  if (!texel || vk::is_depth(texture->format())) base::fatal("a color format");
  const std::uint64_t row = static_cast<std::uint64_t>(texture->width()) * *texel;
  // Only whole rows count: 1700 bytes at 400 a row give 4 rows, and the last 100 bytes are
  // dropped.
  const std::uint64_t rows = bytes.size() / row;
  if (rows == 0) return;
  std::lock_guard lock(shared_->mutex);
  State& s = shared_->state;
  // Each row is staged at a multiple of 256 bytes, so a 400-byte row takes 512 and four rows take
  // 2048.
  const std::uint64_t padded = round_up(row, TEXTURE_WRITE_ALIGNMENT);
  const std::uint64_t size = padded * rows;
  if (s.staged + size > FLUSH_THRESHOLD) submit_pending(s);
  const Place place = find_place(s, size, TEXTURE_WRITE_ALIGNMENT);
  // Rows that need no padding are contiguous on both sides and go in one copy; otherwise the
  // padding bytes are left as they were.
  if (row == padded) {
    std::memcpy(place.chunk->view + place.offset, bytes.data(), rows * row);
  } else {
    for (std::uint64_t k = 0; k < rows; ++k) {
      std::memcpy(place.chunk->view + place.offset + k * padded, bytes.data() + k * row, row);
    }
  }
  s.staged += size;
  shared_->dirty.store(true, std::memory_order_release);
  s.pending.push_back(TextureCopy{
      .target = texture,
      .first_row = first_row,
      .rows = static_cast<std::uint32_t>(rows),
      .bytes_per_row = static_cast<std::uint32_t>(padded),
      .source = place.chunk->buffer,
      .source_offset = place.offset,
      .staged = size,
  });
}

// Takes the first active chunk with room, then the first free one large enough, then makes a new
// one. The caller must hold the mutex; the returned raw pointer is owned by the active list and is
// good only until encode_copies empties it.
StagingBelt::Place StagingBelt::find_place(State& s, std::uint64_t size, std::uint64_t alignment) {
  StagingChunk* chunk = nullptr;
  std::uint64_t offset = 0;
  for (const auto& c : s.active) {
    const std::uint64_t at = round_up(c->cursor, alignment);
    if (at + size <= c->size) {
      chunk = c.get();
      offset = at;
      break;
    }
  }
  if (chunk == nullptr) {
    receive_locked(s);
    for (std::size_t i = 0; i < s.free.size(); ++i) {
      if (s.free[i]->size < size) continue;
      s.active.push_back(std::move(s.free[i]));
      // Fills the hole with the last entry, so the free list does not keep its order.
      s.free[i] = std::move(s.free.back());
      s.free.pop_back();
      chunk = s.active.back().get();
      break;
    }
  }
  if (chunk == nullptr) {
    // 300 KiB gives a 512 KiB chunk, and 12 bytes give the 128 KiB minimum.
    const std::uint64_t chunk_size = std::max(std::bit_ceil(size), CHUNK_MINIMUM);
    auto made = std::make_shared<StagingChunk>(StagingChunk{
        .buffer = std::make_shared<vk::Buffer>(s.device, vk::BufferDesc{
                                                             .label = "kelp staging",
                                                             .size = chunk_size,
                                                             .usage = vk::buffer_usage::MAP_WRITE |
                                                                      vk::buffer_usage::COPY_SRC,
                                                             .mapped_at_creation = true,
                                                         }),
        .size = chunk_size,
    });
    s.active.push_back(std::move(made));
    chunk = s.active.back().get();
  }
  // For a free or new chunk offset is still 0, which suits every alignment.
  chunk->cursor = offset + size;
  if (chunk->view == nullptr) {
    const auto range = chunk->buffer->mapped_range();
    if (range.empty()) base::fatal("a mapped staging chunk");
    chunk->view = range.data();
  }
  return Place{chunk, offset};
}

void StagingBelt::receive_locked(State& s) {
  while (true) {
    auto got = s.receiver->try_recv();
    if (!got) break;
    std::shared_ptr<StagingChunk> chunk = std::move(*got);
    std::uint64_t free_bytes = 0;
    for (const auto& f : s.free) free_bytes += f->size;
    // A chunk over one of the caps is dropped here with its buffer. Of five returned 1 MiB chunks
    // four are kept, since the fifth would make 5 MiB.
    if (chunk->size <= FREE_CHUNK_SIZE_CAP && s.free.size() < FREE_CHUNK_COUNT_CAP &&
        free_bytes + chunk->size <= FREE_BYTES_CAP) {
      chunk->cursor = 0;
      chunk->view = nullptr;
      s.free.push_back(std::move(chunk));
    }
  }
}

void StagingBelt::receive_chunks() {
  std::lock_guard lock(shared_->mutex);
  receive_locked(shared_->state);
}

void StagingBelt::encode_copies(State& s, vk::CommandEncoder& encoder) {
  // The list is emptied first and its copies are recorded in the order they were written.
  for (const auto& copy : std::exchange(s.pending, {})) {
    if (const auto* b = std::get_if<BufferCopy>(&copy)) {
      encoder.copy_buffer_to_buffer(b->source, b->source_offset, b->target, b->target_offset, b->size);
    } else {
      const auto& t = std::get<TextureCopy>(copy);
      encoder.copy_buffer_to_texture(t.source, t.source_offset, t.bytes_per_row, t.target, 0, t.first_row,
                                     {t.target->width(), t.rows});
    }
  }
  s.staged = 0;
  for (auto& chunk : std::exchange(s.active, {})) {
    chunk->view = nullptr;
    // Taken out beforehand because the lambda below moves chunk away, and the order in which call
    // arguments are evaluated is not fixed.
    auto buffer = chunk->buffer;
    encoder.map_on_submit(buffer, vk::MapMode::Write,
                          [chunk = std::move(chunk), sender = *s.sender, epoch = shared_->epoch](vk::WorkResult r) {
                            if (r == vk::WorkResult::Done) {
                              sender.send(chunk);  // a belt that is gone leaves the chunk to be released
                            } else {
                              // Each chunk whose work did not complete adds one, and the chunk is
                              // not returned for reuse.
                              epoch->fetch_add(1, std::memory_order_acq_rel);
                            }
                          });
  }
  shared_->dirty.store(false, std::memory_order_release);
}

void StagingBelt::finish(vk::CommandEncoder& encoder) {
  if (!shared_->dirty.load(std::memory_order_acquire)) return;
  std::lock_guard lock(shared_->mutex);
  State& s = shared_->state;
  // Looks again under the lock, since another thread may have encoded everything after the flag
  // was read.
  if (!s.pending.empty() || !s.active.empty()) encode_copies(s, encoder);
}

void StagingBelt::flush() {
  if (!shared_->dirty.load(std::memory_order_acquire)) return;
  std::lock_guard lock(shared_->mutex);
  submit_pending(shared_->state);
}

// Expects the mutex to be held already: the write methods call it while holding the lock, and a
// std::mutex cannot be locked twice by one thread.
void StagingBelt::submit_pending(State& s) {
  if (s.pending.empty()) return;
  vk::CommandEncoder encoder(s.device, "kelp uploads");
  encode_copies(s, encoder);
  s.queue->submit(encoder.finish());
}

// Returns a copy, which keeps the target and staging objects alive for as long as the caller holds
// it.
std::vector<PendingCopy> StagingBelt::pending() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->state.pending;
}

std::vector<std::uint64_t> StagingBelt::active_chunk_sizes() const {
  std::lock_guard lock(shared_->mutex);
  std::vector<std::uint64_t> out;
  for (const auto& c : shared_->state.active) out.push_back(c->size);
  return out;
}

std::vector<std::uint64_t> StagingBelt::free_chunk_sizes() const {
  std::lock_guard lock(shared_->mutex);
  std::vector<std::uint64_t> out;
  for (const auto& c : shared_->state.free) out.push_back(c->size);
  return out;
}

std::uint64_t StagingBelt::staged_bytes() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->state.staged;
}

}  // namespace kelp::gpu
