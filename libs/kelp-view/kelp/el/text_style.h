#pragma once
// The font style of an element's text and its styled byte ranges, as views
// write them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/text/style.h"

namespace kelp::el {

using TextAlign = text::TextAlign;

enum class FontFamilyKind : std::uint8_t { Sans = 0, Mono = 1, Named = 2 };

// Sans and Mono stand for the application's declared families; Named carries
// a family name that lives for the whole run.
struct FontFamily {
  FontFamilyKind kind = FontFamilyKind::Sans;
  std::string_view name;
  static FontFamily named(std::string_view name) { return {FontFamilyKind::Named, name}; }
  bool operator==(const FontFamily&) const = default;
};

enum class OpticalSizeKind : std::uint8_t { Auto = 0, Off = 1, Fixed = 2 };

struct OpticalSize {
  OpticalSizeKind kind = OpticalSizeKind::Auto;
  float value = 0;  // Fixed only
  bool operator==(const OpticalSize&) const = default;
};

struct TextStyle {
  FontFamily family;
  OpticalSize optical_size;
  std::string_view variations;  // axis tags with values
  std::string_view settings;
  float size = 13.0f;
  float weight = 400.0f;
  float line_height = 0.0f;  // 0 or less: 1.25 x size
  float letter_spacing = 0.0f;
  std::uint8_t italic = 0;

  float resolved_line_height() const { return line_height > 0 ? line_height : 1.25f * size; }
  bool operator==(const TextStyle&) const = default;
};

// Styled byte ranges are text layout's own span record: the element keeps them in
// the form layout reads, so nothing converts them on the way.
using TextSpan = text::TextSpan;

// Whether a span list is already sorted, non-empty per span and free of
// overlaps, so that it can be stored as given.
bool spans_ordered(std::span<const TextSpan> spans);

// Sorted, overlaps resolved into runs of merged style, empty ranges dropped.
std::vector<TextSpan> normalize_spans(std::span<const TextSpan> spans);
struct TextLink;
// The runs of new styled spans over a text whose links may carry colours of
// their own: each such link adds, after the spans, one span that sets only
// its colour over its text.
std::vector<TextSpan> runs_with_link_colors(std::span<const TextSpan> spans, std::span<const TextLink> links);

}  // namespace kelp::el
