#pragma once
// The builder's properties resolved over the text: the text cut wherever a
// ranged property or an inline box starts or ends, and the properties in force
// over each piece, the later of two that disagree winning.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "kelp/text/para.h"

namespace kelp::text {

struct ResolvedProps {
  std::shared_ptr<const Stack> stack;
  float size = 16;  // points
  float weight = 400;
  bool italic = false;
  std::string locale;
  std::vector<Feature> features;
  std::vector<Variation> variations;
  // The line height last asked for; none leaves it to the font.
  std::variant<std::monostate, prop::LineHeightAbsolute, prop::LineHeightRelative> line_height;
  float letter_spacing = 0;
  float word_spacing = 0;
  std::uint16_t brush = 0;
  bool break_anywhere = false;
};

// The defaults of a paragraph given none, with `defaults` applied in order.
ResolvedProps resolve_props(std::span<const Property> defaults);
// The same into `out`, whose earlier values are dropped (its lists' capacity kept).
void resolve_props(std::span<const Property> defaults, ResolvedProps& out);

// The line height in pixels that `props` ask for at `scale`; none when it is
// left to the font (nothing asked, or a height that is not positive).
std::optional<float> asked_line_height(const ResolvedProps& props, float scale);

struct PropertyIntervals {
  // Ascending and distinct: 0, the ends of the ranges and the box positions
  // within the text, and the text's length.
  std::vector<std::uint32_t> cuts;
  std::vector<ResolvedProps> props;  // over [cuts[k], cuts[k + 1])

  // The piece that holds the byte `at` (the last piece past the end).
  std::size_t at(std::uint32_t byte) const;
  // Whether some piece lets lines break between any two clusters.
  bool break_anywhere() const;
};

// The pieces of a text of `length` bytes: each takes `base` and then every
// range that covers it, in the order given.
PropertyIntervals property_intervals(std::uint32_t length, const ResolvedProps& base,
                                     std::span<const RangedProperty> ranged, std::span<const InlineBoxSpec> boxes);
// The same into `out`, whose earlier pieces are dropped (the capacity of its lists, and
// of the pieces' lists, kept).
void property_intervals(std::uint32_t length, const ResolvedProps& base, std::span<const RangedProperty> ranged,
                        std::span<const InlineBoxSpec> boxes, PropertyIntervals& out);

}  // namespace kelp::text
