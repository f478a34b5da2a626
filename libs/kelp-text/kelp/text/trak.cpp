#include "kelp/text/trak.h"

#include <cmath>

#include "kelp/text/hash.h"
#include "kelp/text/sfnt.h"
#include "kelp/text/style.h"

namespace kelp::text::trak {

std::size_t TrackCacheKeyHash::operator()(const TrackCacheKey& k) const {
  return fx_step(fx_step(0, reinterpret_cast<std::uintptr_t>(k.data)), k.index);
}

std::shared_ptr<const TrackTable> read(std::span<const std::uint8_t> file, std::uint32_t index) {
  auto dir = sfnt::face_offset(file, index);
  if (!dir) return nullptr;
  if (!sfnt::table(file, *dir, tag("STAT"))) return nullptr;
  auto t = sfnt::table(file, *dir, tag("trak"));
  if (!t) return nullptr;
  auto head = sfnt::table(file, *dir, tag("head"));
  if (!head) return nullptr;
  auto upem = sfnt::u16(*head, 18);
  if (!upem || *upem == 0) return nullptr;
  if (t->size() < 8) return nullptr;
  auto horiz = sfnt::u16(*t, 6);
  if (!horiz || *horiz == 0) return nullptr;
  auto n_tracks = sfnt::u16(*t, *horiz);
  auto n_sizes = sfnt::u16(*t, std::size_t(*horiz) + 2);
  auto size_off = sfnt::u32(*t, std::size_t(*horiz) + 4);
  if (!n_tracks || !n_sizes || !size_off || *n_tracks == 0 || *n_sizes == 0) return nullptr;
  std::size_t entries = std::size_t(*horiz) + 8;
  if (entries + std::size_t(*n_tracks) * 8 > t->size()) return nullptr;
  if (std::size_t(*size_off) + std::size_t(*n_sizes) * 4 > t->size()) return nullptr;
  std::size_t n = *n_tracks;
  std::vector<float> track(n);
  for (std::size_t i = 0; i < n; ++i) track[i] = *sfnt::fixed(*t, entries + 8 * i);
  std::size_t lower = n - 1;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (track[j + 1] > 0) {
      lower = j;
      break;
    }
  }
  std::size_t upper = n - 1;
  while (upper > 0 && track[upper - 1] >= 0) --upper;
  float m = 0;
  if (lower != upper && std::fabs(track[upper] - track[lower]) >= 0x1p-23f) {
    m = -track[lower] / (track[upper] - track[lower]);
  }
  std::size_t sizes = *n_sizes;
  auto values = [&](std::size_t which) {
    std::vector<float> v(sizes, 0.0f);
    auto off = sfnt::u16(*t, entries + 8 * which + 6);
    if (!off || std::size_t(*off) + sizes * 2 > t->size()) return v;
    for (std::size_t i = 0; i < sizes; ++i) v[i] = *sfnt::i16(*t, *off + 2 * i);
    return v;
  };
  std::vector<float> lo = values(lower), up = values(upper);
  auto table = std::make_shared<TrackTable>();
  table->units_per_em = *upem;
  for (std::size_t i = 0; i < std::min(sizes, lo.size()); ++i) {
    float v = lo[i];
    if (i < up.size()) v = lo[i] + (up[i] - lo[i]) * m;
    table->points.push_back({*sfnt::fixed(*t, *size_off + 4 * i), v});
  }
  return table;
}

std::shared_ptr<const TrackTable> tracking(TrackCache& cache, std::span<const std::uint8_t> font,
                                           std::uint32_t index) {
  TrackCacheKey key{font.data(), index};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto table = read(font, index);
  cache.emplace(key, table);
  return table;
}

float value_at(const TrackTable& table, float x) {
  const auto& p = table.points;
  if (p.empty()) return 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (x <= p[i].size) {
      if (i == 0) return p[0].value;
      if (std::fabs(p[i].size - p[i - 1].size) < 0x1p-23f) return (p[i].value + p[i - 1].value) / 2;
      return p[i - 1].value +
             (p[i].value - p[i - 1].value) * (x - p[i - 1].size) / (p[i].size - p[i - 1].size);
    }
  }
  return p.back().value;
}

Spacing spacing_at(const TrackTable& table, std::uint8_t tracking_on, float s1, float s2) {
  float t1 = std::round(value_at(table, s1));
  float t2 = tracking_on ? std::trunc(value_at(table, s2)) : 0.0f;
  return {s1 * (t2 - t1) / table.units_per_em, t2 - t1};
}

}  // namespace kelp::text::trak
