#pragma once
// Tracking tables: the letter spacing a face wants at each point size.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelp::text::trak {

struct SizePoint {
  float size = 0;
  float value = 0;  // font units
};

struct TrackTable {
  std::vector<SizePoint> points;
  float units_per_em = 1000;
};

// Keyed by (identity of the font data, face index); absent tables are cached too.
struct TrackCacheKey {
  const void* data = nullptr;
  std::uint32_t index = 0;
  friend bool operator==(const TrackCacheKey&, const TrackCacheKey&) = default;
};
struct TrackCacheKeyHash {
  std::size_t operator()(const TrackCacheKey& k) const;
};
using TrackCache =
    std::unordered_map<TrackCacheKey, std::shared_ptr<const TrackTable>, TrackCacheKeyHash>;

// Reads the face's table once per cache; requires a STAT record beside the trak table.
std::shared_ptr<const TrackTable> tracking(TrackCache& cache, std::span<const std::uint8_t> font,
                                           std::uint32_t index);
// Reads without caching.
std::shared_ptr<const TrackTable> read(std::span<const std::uint8_t> font, std::uint32_t index);

struct Spacing {
  float pixels = 0;
  float delta = 0;  // T2 - T1 in font units
};

// The letter spacing to add for a run at pixel size s1 and point size s2.
Spacing spacing_at(const TrackTable& table, std::uint8_t tracking_on, float s1, float s2);

// The interpolated tracking value at a size.
float value_at(const TrackTable& table, float size);

}  // namespace kelp::text::trak
