#pragma once
// Styled spans: flattening overlapping spans into style runs, emoji and mathematical
// runs that need their own fonts, and remapping spans over an elided text.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/text/style.h"

namespace kelp::text {

// Non-overlapping runs in text order, each with the merged style of the spans covering it.
std::vector<TextSpan> span_runs(std::span<const TextSpan> spans);

struct ScriptRun {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool is_emoji = false;
  friend bool operator==(const ScriptRun&, const ScriptRun&) = default;
};

// Grapheme clusters with the emoji presentation selector, and runs of mathematical
// alphanumeric and letter-like symbols. An ASCII text yields none.
std::vector<ScriptRun> script_runs(std::string_view text);

// The spans of a text whose bytes [cut_start, cut_end) became the three-byte ellipsis.
std::vector<TextSpan> remap_spans_elided(std::span<const TextSpan> spans, std::uint32_t cut_start,
                                         std::uint32_t cut_end);

// Decodes one code point at `i` (advancing it); invalid bytes give U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i);

bool is_ascii(std::string_view text);

}  // namespace kelp::text
