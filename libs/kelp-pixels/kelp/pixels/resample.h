#pragma once
// Placing a shared image in the frame's image atlas at a level of detail suited to the
// size it is drawn at: the picture itself, or a copy halved as often as the display size
// allows, so that the shader never shrinks an image by half or more when it samples it.

#include <cstdint>
#include <optional>

#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/pixels.h"

namespace kelp::pixels {

struct Resampled {
  AtlasPlacement at;
  bool premultiplied = false;  // shared images hold straight alpha
  bool operator==(const Resampled&) const = default;
};

// How many times a width x height picture can be halved (sides rounded up) and still
// cover a display size of display_width x display_height pixels. A display size that is
// not a positive finite number keeps the picture whole.
std::uint32_t detail_level(std::uint32_t width, std::uint32_t height, float display_width, float display_height);

// The image's placement, or none when it has no pixels or is wider or taller than
// `largest_image`. A reduced level is made once per picture version and kept in the
// atlas while the image is drawn.
std::optional<Resampled> resample(ImageAtlas& atlas, const Pixels& image, float display_width, float display_height);

}  // namespace kelp::pixels
