#pragma once
// Where in a text a pointer lies, and the character, word or line around a
// byte offset.

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelp/input/hit.h"
#include "kelp/window_state/selection_state.h"

namespace kelp::selection {

// The byte offset of the node's text under a window point; none without a
// text layout. A point on the ellipsis of a shortened text maps to the end of
// the hidden part.
std::optional<std::uint64_t> offset_at(const input::HitView& v, std::uint32_t node, input::Point p);

// The unit around `offset`: the offset itself moved back to a character
// boundary, the word that holds it (Unicode word segmentation, runs of spaces
// and punctuation included), or the line between line feeds.
window_state::ByteRange word_bounds(std::string_view text, std::uint64_t offset, window_state::Granularity unit);
// An offset moved into the text and back to the start of its character.
std::uint64_t clamp_to_char(std::string_view text, std::uint64_t offset);

}  // namespace kelp::selection
