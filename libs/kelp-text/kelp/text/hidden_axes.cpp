/*
 * Picks settings for a variable font's hidden axes at a given weight by reading the font's fvar
 * table. Each usable named instance becomes a point that pairs its weight with its hidden-axis
 * values; the points are sorted, reduced to one per weight and interpolated linearly between
 * neighbours. A weight beyond the first or last point takes that point's values. An unreadable
 * header, no weight axis, no hidden axis or no instance gives an empty list.
 */
#include "kelp/text/hidden_axes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "kelp/text/sfnt.h"

namespace kelp::text::hidden_axes {
namespace {

struct Axis {
  std::uint32_t tag;
  float def;
  bool hidden;
};

// values runs parallel to the hidden list in apply; distance sums how far those values lie from
// their axis defaults and settles ties between equal weights.
struct WeightPoint {
  float weight;
  std::vector<float> values;
  float distance;
};

}  // namespace

std::vector<Variation> apply(std::span<const std::uint8_t> file, std::uint32_t index, float w) {
  std::vector<Variation> out;
  auto dir = sfnt::face_offset(file, index);
  if (!dir) return out;
  auto fvar = sfnt::table(file, *dir, tag("fvar"));
  if (!fvar) return out;
  auto axes_off = sfnt::u16(*fvar, 4);
  auto axis_count = sfnt::u16(*fvar, 8);
  auto axis_size = sfnt::u16(*fvar, 10);
  auto inst_count = sfnt::u16(*fvar, 12);
  auto inst_size = sfnt::u16(*fvar, 14);
  if (!axes_off || !axis_count || !axis_size || !inst_count || !inst_size) return out;
  std::vector<Axis> axes;
  for (std::size_t i = 0; i < *axis_count; ++i) {
    std::size_t at = *axes_off + std::size_t(*axis_size) * i;
    auto t = sfnt::u32(*fvar, at);
    auto def = sfnt::fixed(*fvar, at + 8);
    auto flags = sfnt::u16(*fvar, at + 16);
    // A truncated record ends the list but keeps the axes before it, so indices still match the
    // file's axis order.
    if (!t || !def || !flags) break;
    axes.push_back({*t, *def, (*flags & 1) != 0});
  }
  std::optional<std::size_t> wght;
  std::vector<std::size_t> hidden;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (axes[i].tag == tag("wght")) {
      if (!wght) wght = i;
    } else if (axes[i].hidden) {
      hidden.push_back(i);
    }
  }
  if (!wght || hidden.empty()) return out;
  std::vector<std::vector<float>> instances;
  std::size_t first = *axes_off + std::size_t(*axis_count) * *axis_size;
  for (std::size_t k = 0; k < *inst_count; ++k) {
    // The 4 bytes skipped are the instance's name id and flags; its coordinates follow in axis
    // order.
    std::size_t at = first + std::size_t(*inst_size) * k + 4;
    std::vector<float> coords;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      auto v = sfnt::fixed(*fvar, at + 4 * i);
      if (!v) break;
      coords.push_back(*v);
    }
    if (coords.size() == axes.size()) instances.push_back(std::move(coords));
  }
  auto make_point = [&](const std::vector<float>& c) {
    WeightPoint p{c[*wght], {}, 0};
    for (std::size_t h : hidden) {
      p.values.push_back(c[h]);
      p.distance += std::fabs(c[h] - axes[h].def);
    }
    return p;
  };
  std::vector<WeightPoint> points;
  for (const auto& c : instances) {
    // Instances count only if their other visible axes, such as width, sit at their defaults. If
    // none qualifies, all are used.
    bool at_defaults = true;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      if (i == *wght || axes[i].hidden) continue;
      if (!(std::fabs(c[i] - axes[i].def) < 0.001f)) at_defaults = false;
    }
    if (at_defaults) points.push_back(make_point(c));
  }
  if (points.empty()) {
    for (const auto& c : instances) points.push_back(make_point(c));
  }
  if (points.empty()) return out;
  auto total = [](float a, float b) {
    auto key = [](float v) {
      auto bits = std::bit_cast<std::int32_t>(v);
      // Flipping the lower bits of a negative float makes integer order match numeric order, so -2
      // sorts below -1.
      return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
    };
    return key(a) < key(b);
  };
  std::stable_sort(points.begin(), points.end(), [&](const WeightPoint& a, const WeightPoint& b) {
    if (total(a.weight, b.weight)) return true;
    if (total(b.weight, a.weight)) return false;
    return a.distance < b.distance;
  });
  std::vector<WeightPoint> uniq;
  for (auto& p : points) {
    // The sort put the point nearest the defaults first within each weight, so that one is kept.
    if (uniq.empty() || total(uniq.back().weight, p.weight)) uniq.push_back(std::move(p));
  }
  std::vector<float> picked;
  if (w <= uniq.front().weight) {
    picked = uniq.front().values;
  } else if (w >= uniq.back().weight) {
    picked = uniq.back().values;
  } else {
    // For w between the end weights, j stops at 1 or more with a.weight below w, so the divisor is
    // positive. Weights 400 and 700 with w = 550 give t = 0.5.
    std::size_t j = 0;
    while (uniq[j].weight < w) ++j;
    const auto& a = uniq[j - 1];
    const auto& b = uniq[j];
    float t = (w - a.weight) / (b.weight - a.weight);
    for (std::size_t i = 0; i < std::min(a.values.size(), b.values.size()); ++i) {
      picked.push_back(a.values[i] + (b.values[i] - a.values[i]) * t);
    }
  }
  for (std::size_t i = 0; i < std::min(hidden.size(), picked.size()); ++i) {
    const Axis& axis = axes[hidden[i]];
    // An axis missing from the result sits within 0.001 of its default.
    if (std::fabs(picked[i] - axis.def) >= 0.001f) out.push_back({axis.tag, picked[i]});
  }
  return out;
}

}  // namespace kelp::text::hidden_axes
