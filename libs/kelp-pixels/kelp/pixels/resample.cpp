#include "kelp/pixels/resample.h"

#include <cmath>
#include <vector>

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels {
namespace {

std::uint32_t halved(std::uint32_t side, std::uint32_t level) {
  return static_cast<std::uint32_t>((std::uint64_t{side} + (std::uint64_t{1} << level) - 1) >> level);
}

// The picture reduced to `level`, made again when the picture changed since.
const Pixels& reduced(ImageAtlas& atlas, const Pixels& image, std::uint32_t level) {
  DetailLevel& kept = atlas.levels[{image.id(), level}];
  kept.used_this_frame = true;
  pixels::RgbaImage whole;
  std::uint64_t version = 0;
  {
    // Copied under the picture's lock, reduced outside it.
    const Pixels::Locked source = image.lock();
    const PixelData& data = source.data;
    if (kept.version == data.version && kept.pixels.size().first != 0) return kept.pixels;
    whole = {.width = data.width, .height = data.height, .pixels = data.rgba};
    version = data.version;
  }
  const pixels::PixelSize to{.width = halved(whole.width, level), .height = halved(whole.height, level)};
  pixels::RgbaImage small = pixels::resize(std::move(whole), to);
  kept.pixels.set(small.width, small.height, std::move(small.pixels));
  kept.version = version;
  return kept.pixels;
}

}  // namespace

std::uint32_t detail_level(std::uint32_t width, std::uint32_t height, float display_width, float display_height) {
  if (!(display_width > 0.0f) || !(display_height > 0.0f) || !std::isfinite(display_width) ||
      !std::isfinite(display_height)) {
    return 0;
  }
  std::uint32_t level = 0;
  while (level < 31) {
    const std::uint32_t w = halved(width, level + 1), h = halved(height, level + 1);
    if (static_cast<float>(w) < display_width || static_cast<float>(h) < display_height) break;
    if (w == halved(width, level) && h == halved(height, level)) break;  // already one pixel
    ++level;
  }
  return level;
}

std::optional<Resampled> resample(ImageAtlas& atlas, const Pixels& image, float display_width, float display_height) {
  const auto [width, height] = image.size();
  if (width < 1 || width > largest_image || height < 1 || height > largest_image) return std::nullopt;
  const std::uint32_t level = detail_level(width, height, display_width, display_height);
  const Pixels& drawn = level == 0 ? image : reduced(atlas, image, level);
  const std::optional<AtlasPlacement> at = atlas.place(drawn);
  if (!at) return std::nullopt;
  return Resampled{.at = *at, .premultiplied = false};
}

}  // namespace kelp::pixels
