/*
 * Replaces a shared picture under its mutex, then wakes one subscriber of its signal. The bytes,
 * sides and version change in one locked step, so a reader holding the lock never sees a mix of
 * two pictures. Copies of a handle share the data, the signal and the id.
 */
#include "kelp/pixels/pixels.h"

#include <atomic>

#include "base/fatal.h"

namespace kelp::pixels {
namespace {
// Counting starts at 1, so a default id of 0 matches no image.
std::atomic<std::uint64_t> next_image_id{1};
std::atomic<std::uint64_t> next_signal_id{1};
}  // namespace

ChangeSignal::ChangeSignal() : id_(next_signal_id.fetch_add(1)) {}

void ChangeSignal::subscribe(const std::shared_ptr<Waker>& waker) {
  const std::lock_guard lock(mutex_);
  subscribers_.push_back(waker);
}

void ChangeSignal::wake_first_live() {
  std::shared_ptr<Waker> first;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& weak : subscribers_) {
      if ((first = weak.lock())) break;
    }
  }
  // Called after the mutex is released, so a waker may itself subscribe without deadlock; the
  // shared_ptr keeps it alive during the call.
  if (first && *first) (*first)();
}

Pixels::Pixels()
    : shared_(std::make_shared<Shared>()), signal_(std::make_shared<ChangeSignal>()), id_(next_image_id.fetch_add(1)) {}

void Pixels::set(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  std::size_t bytes = 0;
  const bool fits = !__builtin_mul_overflow(std::size_t{width}, std::size_t{height}, &bytes) &&
                    !__builtin_mul_overflow(bytes, std::size_t{4}, &bytes);
  // A 2 x 3 picture needs exactly 24 bytes; a product that overflows is refused rather than
  // compared after wrapping.
  if (!fits || bytes != rgba.size()) base::fatal("rgba must hold width * height pixels");
  {
    const std::lock_guard lock(shared_->mutex);
    PixelData& d = shared_->data;
    d.width = width;
    d.height = height;
    d.rgba = std::move(rgba);
    ++d.version;
    d.cache.reset();
  }
  // Woken outside the data lock, so the waker can read the new size or key.
  signal_->wake_first_live();
}

std::pair<std::uint32_t, std::uint32_t> Pixels::size() const {
  const std::lock_guard lock(shared_->mutex);
  return {shared_->data.width, shared_->data.height};
}

std::pair<std::uint64_t, std::uint64_t> Pixels::key() const {
  const std::lock_guard lock(shared_->mutex);
  return {id_, shared_->data.version};
}

Pixels::Locked Pixels::lock() const { return Locked{std::unique_lock(shared_->mutex), shared_->data}; }

}  // namespace kelp::pixels
