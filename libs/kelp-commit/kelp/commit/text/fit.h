#pragma once
// Shortening a text that does not fit its box: a wrapped text with a line limit ends
// its last allowed line with an ellipsis; a single line with the ellipsis option keeps
// as many grapheme clusters as fit at its end, middle or start. Results are cached in
// the text context under a key that holds the box width; a secure text is never
// cached and every joined candidate of it is zeroed after layout.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/text/body_layout.h"

namespace kelp::commit::text_layout {

using text::FittedText;

// The ellipsis, U+2026.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Where a single line is cut: 0 end, 1 middle, 2 (and above) start.
enum class CutSide : std::uint8_t { End = 0, Middle = 1, Start = 2 };

// The key of a fitted text in the fit cache. `pairs`: the body's line kinds, hashed
// only when one of them is not plain.
std::uint64_t fit_key(std::uint64_t base, std::uint8_t kind, std::uint64_t parameter, text::LineAlign mode,
                      std::span<const std::uint16_t> pairs, float extent);

// The grapheme cluster boundaries of `text` as byte offsets, from 0 to its length.
std::vector<std::uint32_t> grapheme_boundaries(std::string_view text, bool secret);
// Whether every character of the cluster is Unicode white space.
bool is_blank_cluster(std::string_view cluster);

// A wrapped text with a line limit, laid out at the box width as `laid`: nothing when
// it fits (at most the limit of lines, the last no wider than the box + 0.5 px), else
// the longest start of the text that fits, ended by the ellipsis.
std::optional<FittedText> fit_text(TextCx& cx, const BodyInputs& in, const TextLayout& laid, float width_px);

// A single line shortened at `side` until it fits the box width (the ellipsis alone
// when nothing more fits).
FittedText layout_node_text(TextCx& cx, const BodyInputs& in, CutSide side, float width_px);

}  // namespace kelp::commit::text_layout
