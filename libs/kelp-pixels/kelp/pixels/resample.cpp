#include "kelp/pixels/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels {
namespace {

std::uint32_t halved(std::uint32_t side, std::uint32_t level) {
  return static_cast<std::uint32_t>((std::uint64_t{side} + (std::uint64_t{1} << level) - 1) >> level);
}

// Another level of the picture made from `version`, the nearest to `level` (the finer of
// two as near); none when none is kept.
const Pixels* nearest_kept(ImageAtlas& atlas, std::uint64_t id, std::uint64_t version, std::uint32_t level) {
  DetailLevel* best = nullptr;
  std::uint32_t best_distance = 0;
  for (auto it = atlas.levels.lower_bound({id, 0}); it != atlas.levels.end() && it->first.first == id; ++it) {
    DetailLevel& kept = it->second;
    if (kept.version != version || kept.pixels.size().first == 0) continue;
    const std::uint32_t at = it->first.second;
    const std::uint32_t distance = at > level ? at - level : level - at;
    if (!best || distance < best_distance) {
      best = &kept;
      best_distance = distance;
    }
  }
  if (!best) return nullptr;
  best->used_this_frame = true;
  return &best->pixels;
}

// The picture reduced to `level`: the copy kept when it was made from the picture as it
// is, else one made now, or asked of the reducer for a large picture.
const Pixels* reduced(ImageAtlas& atlas, const Pixels& image, std::uint32_t level, Reducer* reducer) {
  DetailLevel& kept = atlas.levels[{image.id(), level}];
  kept.used_this_frame = true;
  std::uint64_t version = 0, pixels = 0;
  {
    const Pixels::Locked source = image.lock();
    version = source.data.version;
    pixels = std::uint64_t{source.data.width} * source.data.height;
  }
  if (kept.version == version && kept.pixels.size().first != 0) return &kept.pixels;
  if (!reducer || pixels <= largest_reduced_in_frame) {
    Reduction made = reduce(image, level);
    kept.pixels.set(made.pixels.width, made.pixels.height, std::move(made.pixels.pixels));
    kept.version = made.version;
    return &kept.pixels;
  }
  if (kept.asked != version) {
    kept.asked = version;
    reducer->reduce(image, level);
  }
  return nearest_kept(atlas, image.id(), version, level);
}

}  // namespace

Reduction reduce(const Pixels& picture, std::uint32_t level) {
  // Copied a band of rows at a time under the picture's lock, so that a frame drawing the
  // picture meanwhile waits for one band at most (copying 64 MiB at once held it for tens
  // of milliseconds), and reduced outside it; a picture replaced meanwhile is copied again.
  constexpr std::size_t band_bytes = std::size_t{1} << 20;
  pixels::RgbaImage whole;
  std::uint64_t version = 0;
  for (bool copied = false; !copied;) {
    {
      const Pixels::Locked source = picture.lock();
      whole.width = source.data.width;
      whole.height = source.data.height;
      version = source.data.version;
    }
    const std::size_t size = std::size_t{whole.width} * whole.height * 4;
    whole.pixels.resize(size);
    copied = true;
    for (std::size_t at = 0; at < size && copied; at += band_bytes) {
      const Pixels::Locked source = picture.lock();
      if (source.data.version != version || source.data.rgba.size() != size) {
        copied = false;
        break;
      }
      const std::size_t n = std::min(band_bytes, size - at);
      std::memcpy(whole.pixels.data() + at, source.data.rgba.data() + at, n);
    }
  }
  const pixels::PixelSize to{.width = halved(whole.width, level), .height = halved(whole.height, level)};
  return Reduction{.picture = picture.id(), .level = level, .version = version, .pixels = pixels::resize(std::move(whole), to)};
}

bool take_reduction(ImageAtlas& atlas, Reduction reduction) {
  const auto it = atlas.levels.find({reduction.picture, reduction.level});
  if (it == atlas.levels.end() || reduction.pixels.width == 0) return false;  // no longer drawn
  DetailLevel& kept = it->second;
  if (kept.pixels.size().first != 0 && kept.version >= reduction.version) return false;
  kept.pixels.set(reduction.pixels.width, reduction.pixels.height, std::move(reduction.pixels.pixels));
  kept.version = reduction.version;
  return true;
}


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

std::optional<Resampled> resample(ImageAtlas& atlas, const Pixels& image, float display_width, float display_height,
                                  Reducer* reducer) {
  const auto [width, height] = image.size();
  if (width < 1 || width > largest_image || height < 1 || height > largest_image) return std::nullopt;
  const std::uint32_t level = detail_level(width, height, display_width, display_height);
  const Pixels* drawn = level == 0 ? &image : reduced(atlas, image, level, reducer);
  if (!drawn) return std::nullopt;
  const std::optional<AtlasPlacement> at = atlas.place(*drawn);
  if (!at) return std::nullopt;
  return Resampled{.at = *at, .premultiplied = false};
}

}  // namespace kelp::pixels
