#pragma once
// Fitting an image into a node's box: contain, cover, fill or natural size, aligned per
// axis, with the offset inside the box snapped to whole pixels by a snap strength.

#include <cstdint>

namespace kelp::paint {

enum class ImageFit : std::uint8_t { contain = 0, cover = 1, fill = 2 };
enum class ImageAlign : std::uint8_t { start = 0, centre = 1, end = 2 };

// The alignment word: bit 0 natural size, bits 8-15 horizontal, bits 16-23 vertical alignment.
std::uint32_t image_alignment(bool natural, ImageAlign horizontal, ImageAlign vertical);

struct FittedImage {
  float x = 0, y = 0, width = 0, height = 0;  // destination
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;       // source, normalised
  friend bool operator==(const FittedImage&, const FittedImage&) = default;
};

struct Box {
  float x = 0, y = 0, width = 0, height = 0;
};

FittedImage image_fit(ImageFit fit, std::uint32_t alignment, const Box& box, std::uint32_t image_width,
                      std::uint32_t image_height, float snap_strength);

// The snap strength of an image at paint scale s: full at rest, gone 1/32 away from 1.
float image_snap_strength(bool box_scaled, float scale);

}  // namespace kelp::paint
