#pragma once
// What each image a window draws into still holds. A surface hands out its images in
// turn, and an image keeps the frame last drawn into it: the next frame drawn there need
// only draw again what changed since, the damage of every frame presented after it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "kelp/render/damage.h"

namespace kelp::render {

class ImageAges {
 public:
  // `images` new images, which hold no frame yet.
  void reset(std::size_t images);
  // What image `index` must have drawn for the next frame, which changes `damage`
  // against the frame presented last: the whole image when it holds no frame, or one
  // older than the frames remembered.
  Damage region(std::size_t index, const Damage& damage, std::uint32_t width, std::uint32_t height) const;
  // The frame that changed `damage` was drawn into image `index` and presented.
  void presented(std::size_t index, const Damage& damage);
  // No image is known to hold any frame (after a failed present, for one).
  void forget();

 private:
  std::vector<std::uint64_t> drawn_;  // per image: the serial of the frame it holds, 0 for none
  std::deque<std::pair<std::uint64_t, Damage>> history_;  // the last frames' serials and damage
  std::uint64_t serial_ = 0;
};

}  // namespace kelp::render
