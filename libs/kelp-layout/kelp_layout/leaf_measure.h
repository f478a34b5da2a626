#pragma once
// The rules by which a text leaf answers the layout engine: where it wraps, how its
// laid-out size in device pixels becomes points, and how a width limit and a line limit
// cap it. The text system that lays the text out is the caller's; these rules only see
// its figures.

#include <cstdint>
#include <optional>
#include <span>

#include "box_layout/geometry.h"

namespace kelp_layout::leaf {

using box_layout::AvailableSpace;
using box_layout::Size;

// A text width laid out in device pixels, in points: rounded up to a whole device pixel
// after taking off a thousandth (so float noise does not add a pixel).
float text_width_points(float device_width, float scale);
// A text height in points: the line height (explicit, else 1.25 x the font size) times
// the scale, at least the laid-out height, rounded to 1/64 device pixel with fractional
// metrics, else up to a whole device pixel.
float text_height_points(float explicit_line_height, float font_size, float laid_out_height, float scale,
                         bool fractional_metrics);

// The width, in device pixels, at which a text leaf wraps for one query; none: one line.
// A text without its wrap option never wraps; with it, at the known width, else the
// definite available width, at 0 for a min-content query, not at all for max-content.
std::optional<float> wrap_width(bool wraps, std::optional<float> known_width, AvailableSpace available_width,
                                float scale);

// What the text system reports of one layout made for the query, in device pixels.
struct LaidOut {
  float width = 0;  // the widest line: the wrapped width, or the single-line width
  float height = 0;
  std::size_t lines = 0;
  // Bottom of the last line a line limit allows, when the text has more lines.
  std::optional<float> limit_bottom;
};

// The text options the measure reads.
struct TextRules {
  bool wraps = false;
  // Either width-limiting option (truncation, fitting to the width) or a line limit:
  // the width never exceeds a definite offer.
  bool width_limited = false;
  std::uint64_t line_limit = 0;  // 0: none
  float explicit_line_height = 0;
  float font_size = 14;
  bool fractional_metrics = false;
};

// The measured width in points for one query.
float measured_width(const LaidOut& laid_out, const TextRules& rules, std::optional<float> known_width,
                     AvailableSpace available_width, float scale);
// The measured height in points.
float measured_height(const LaidOut& laid_out, const TextRules& rules, float scale);

// One entry of a text shaped once for several nodes: where a node's piece starts along
// the line. Entries are sorted by key.
struct SharedEntry {
  std::uint32_t key = 0;
  float x = 0;  // device pixels
};

// The width in points of the piece `key` of a shared run table: the next entry's offset
// less this one's, not below 0; none when the key is missing or is the last entry.
std::optional<float> shared_piece_width(std::span<const SharedEntry> entries, std::uint32_t key, float scale);

}  // namespace kelp_layout::leaf
