#pragma once
// The inputs of a text layout: the base style, styled spans, inline objects and the
// block kind of each paragraph. Sizes are in points.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp_motion/value.h"

namespace kelp::text {

// Four f32 components in linear light: red, green, blue, alpha; the one colour
// type of kelp and its motion library.
using Color = kelp_motion::Color;

// Where a line that does not fill its box sits across it. Start and end follow
// the paragraph's direction, except for the caret of a single-line field, which
// reads end as the right edge.
enum class TextAlign : std::uint8_t { start, centre, end };

constexpr std::uint32_t tag(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

struct Variation {
  std::uint32_t tag = 0;
  float value = 0;
  friend bool operator==(const Variation&, const Variation&) = default;
};

struct Feature {
  std::uint32_t tag = 0;
  std::uint16_t value = 0;
  friend bool operator==(const Feature&, const Feature&) = default;
};

enum class OpticalSizeMode : std::uint32_t { automatic = 0, none = 1, fixed = 2 };

struct OpticalSize {
  OpticalSizeMode mode = OpticalSizeMode::automatic;
  float value = 0;
  friend bool operator==(const OpticalSize&, const OpticalSize&) = default;
};

// Where a style's fonts come from: the context's sans or monospace family
// lists, or the family named in `family_name`. The values are hashed into
// layout keys.
enum class FamilyKind : std::uint32_t { Sans, Mono, Named };

struct TextStyle {
  FamilyKind family_kind = FamilyKind::Sans;
  std::string family_name;
  OpticalSize optical_size;
  std::vector<Variation> variations;
  std::vector<Feature> features;
  float font_size = 14;
  float weight = 400;
  float line_height = 0;  // 0 or less: 1.25 x font_size
  float letter_spacing = 0;
  bool italic = false;

  bool monospace_kind() const { return family_kind == FamilyKind::Mono; }
  // The absolute line height in points.
  float resolved_line_height() const { return line_height > 0 ? line_height : 1.25f * font_size; }
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextSpan {
  std::optional<float> weight;
  std::optional<float> size;
  std::optional<Color> color;
  std::optional<Color> background;
  std::optional<Color> underline;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  float background_padding = 0;
  bool code = false;
  bool italic = false;
  // The name under which the span is found by key path, as a child of its node.
  std::optional<std::string> anchor;

  bool same_style(const TextSpan& o) const {
    return weight == o.weight && size == o.size && color == o.color &&
           background == o.background && underline == o.underline &&
           background_padding == o.background_padding && code == o.code && italic == o.italic;
  }
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct MeasuredLabel {
  float width = 0;
  float extra = 0;
  friend bool operator==(const MeasuredLabel&, const MeasuredLabel&) = default;
};

// An inline pill or icon sitting in the text over the bytes [start, end).
struct InlineObject {
  bool leading_icon = false;
  std::optional<MeasuredLabel> label;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const InlineObject&, const InlineObject&) = default;
};

// Paragraph kinds: 0 plain, 1 bullet, 2 numbered, 3 quote, 4 code block.
struct BlockKind {
  std::uint8_t kind = 0;
  std::uint8_t level = 0;
  friend bool operator==(const BlockKind&, const BlockKind&) = default;
};

}  // namespace kelp::text
