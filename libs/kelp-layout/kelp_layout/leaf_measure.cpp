/*
 * Converts between the points of layout queries and the device pixels of laid-out text.
 * `wrap_width` gives the wrapping width for a query; once the text is laid out, `measured_width`
 * and `measured_height` round its figures and apply the limits. `shared_piece_width` instead reads
 * a width from neighbouring offsets in a sorted table.
 */
#include "kelp_layout/leaf_measure.h"

#include <algorithm>
#include <cmath>

namespace kelp_layout::leaf {

float text_width_points(float device_width, float scale) {
  const float w = std::ceil(device_width - 0.001f) / scale;
  // The comparison is false for NaN as well, so that also gives 0.
  return w > 0 ? w : 0;
}

float text_height_points(float explicit_line_height, float font_size, float laid_out_height, float scale,
                         bool fractional_metrics) {
  // With no explicit height, a 14-point font at scale 2 gives 1.25 * 14 * 2 = 35 device pixels.
  const float line = (explicit_line_height > 0 ? explicit_line_height : 1.25f * font_size) * scale;
  float h = line > laid_out_height ? line : laid_out_height;
  h = fractional_metrics ? std::round(h * 64.0f) / 64.0f : std::ceil(h);
  return h / scale;
}

std::optional<float> wrap_width(bool wraps, std::optional<float> known_width, AvailableSpace available_width,
                                float scale) {
  if (!wraps) return std::nullopt;
  if (known_width) return std::max(*known_width, 0.0f) * scale;
  switch (available_width.kind) {
    case AvailableSpace::Kind::Definite: return std::max(available_width.value, 0.0f) * scale;
    case AvailableSpace::Kind::MinContent: return 0.0f;
    case AvailableSpace::Kind::MaxContent: return std::nullopt;
  }
  return std::nullopt;
}

float measured_width(const LaidOut& laid_out, const TextRules& rules, std::optional<float> known_width,
                     AvailableSpace available_width, float scale) {
  float w = text_width_points(laid_out.width, scale);
  const std::optional<float> offer = known_width ? known_width : available_width.as_definite();
  // The offer is in points and caps the width after rounding, so the result need not be a whole
  // device pixel.
  if (offer && (rules.width_limited || rules.line_limit > 0)) w = std::min(w, std::max(*offer, 0.0f));
  return w;
}

float measured_height(const LaidOut& laid_out, const TextRules& rules, float scale) {
  // Scaled back to device pixels, the unit of `limit_bottom`.
  float h = text_height_points(rules.explicit_line_height, rules.font_size, laid_out.height, scale,
                               rules.fractional_metrics) *
            scale;
  if (rules.line_limit > 0 && laid_out.lines > rules.line_limit && laid_out.limit_bottom) {
    h = std::min(h, std::ceil(*laid_out.limit_bottom));
  }
  return h / scale;
}

std::optional<float> shared_piece_width(std::span<const SharedEntry> entries, std::uint32_t key, float scale) {
  const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const SharedEntry& e, std::uint32_t k) { return e.key < k; });
  // The last entry only marks where the piece before it ends.
  if (it == entries.end() || it->key != key || it + 1 == entries.end()) return std::nullopt;
  return std::max(((it + 1)->x - it->x) / scale, 0.0f);
}

}  // namespace kelp_layout::leaf
