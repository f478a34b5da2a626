#pragma once
// Placing a shared image in the frame's image atlas at a level of detail suited to the
// size it is drawn at: the picture itself, or a copy halved as often as the display size
// allows, so that the shader never shrinks an image by half or more when it samples it.
// Reducing a large picture costs more than a frame may spend (a 4096 × 4096 one about a
// tenth of a second): with a reducer, such a copy is made off the frame's thread, and
// the picture is drawn meanwhile from another level already made, or not at all.

#include <cstdint>
#include <optional>

#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/pixels/pixels.h"

namespace kelp::pixels {

// The most pixels of a picture reduced on the frame's thread: a megapixel takes a few
// milliseconds; larger pictures go to the reducer when there is one.
inline constexpr std::uint64_t largest_reduced_in_frame = std::uint64_t{1} << 20;

// A reduced copy of a picture.
struct Reduction {
  std::uint64_t picture = 0;  // the picture's id
  std::uint32_t level = 0;
  std::uint64_t version = 0;  // the picture's version it was made from
  RgbaImage pixels;
};

// `picture` as it is now, halved `level` times (sides rounded up); any thread.
Reduction reduce(const Pixels& picture, std::uint32_t level);

// Where reductions too large for the frame are made, off its thread.
class Reducer {
 public:
  virtual ~Reducer() = default;
  // Queues the reduction of `picture` (a handle sharing it) to `level`; its result is
  // given back to the atlas with `take_reduction`.
  virtual void reduce(const Pixels& picture, std::uint32_t level) = 0;
};

// Keeps a reduction made off the frame's thread as its picture's level, when the level
// is still drawn and the reduction newer than the copy it holds: true then.
bool take_reduction(ImageAtlas& atlas, Reduction reduction);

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
// atlas while the image is drawn; with a `reducer`, that of a picture of more than
// `largest_reduced_in_frame` pixels is asked of it instead, and until it is taken the
// nearest level kept of the same version is placed, or none.
std::optional<Resampled> resample(ImageAtlas& atlas, const Pixels& image, float display_width, float display_height,
                                  Reducer* reducer = nullptr);

}  // namespace kelp::pixels
