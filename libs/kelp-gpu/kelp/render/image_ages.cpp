#include "kelp/render/image_ages.h"

namespace kelp::render {
namespace {

// Frames remembered: enough for a surface's images in turn and a few besides.
constexpr std::size_t kRemembered = 8;

}  // namespace

void ImageAges::reset(std::size_t images) {
  drawn_.assign(images, 0);
  history_.clear();
}

void ImageAges::forget() { reset(drawn_.size()); }

Damage ImageAges::region(std::size_t index, const Damage& damage, std::uint32_t width, std::uint32_t height) const {
  if (index >= drawn_.size() || drawn_[index] == 0) return Damage::everything();
  const std::uint64_t held = drawn_[index];
  // Every frame after the one the image holds must be remembered.
  if (history_.empty() || history_.front().first > held + 1) return Damage::everything();
  Damage region = damage;
  for (const auto& [serial, changed] : history_) {
    if (serial > held) region.add(changed, width, height);
  }
  return region;
}

void ImageAges::presented(std::size_t index, const Damage& damage) {
  ++serial_;
  history_.emplace_back(serial_, damage);
  while (history_.size() > kRemembered) history_.pop_front();
  if (index < drawn_.size()) drawn_[index] = serial_;
}

}  // namespace kelp::render
