#pragma once
// The character, word or line of a text field around a byte offset, as a press in the
// field selects it. An inline pill is one unit: a click inside it lands on its nearer
// edge, a word there is the whole pill, and a word or line that reaches into a pill
// takes all of it.

#include <cstdint>
#include <string_view>

#include "kelp/el/edit_state.h"
#include "kelp/window_state/selection_state.h"

namespace kelp::selectable {

// A pill that counts as one unit: a pill mark with start < end <= the text length, both
// ends on character boundaries, whose text holds no line feed.
bool whole_pill(const el::Mark& m, std::string_view text);

// [start, end] of `unit` around `offset` in the field's text. A secure field has no words
// or lines to show, nor has a single-line field lines: there a word or a line is the
// whole text. A character is the offset itself, moved back to its character's start.
window_state::ByteRange range_at(const el::EditState& s, std::uint64_t offset, window_state::Granularity unit);

}  // namespace kelp::selectable
