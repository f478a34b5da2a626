#pragma once
// The character, word or line of a field's text around a byte offset, as a
// press in the field selects it.

#include <cstddef>
#include <utility>

#include "kelp/el/edit_state.h"
#include "kelp/fields/state.h"

namespace kelp::selectable {

// [start, end] of `unit` around `index`. A secure field has no words or
// lines to show: a word or a line there is its whole text.
std::pair<std::size_t, std::size_t> select_word_at(const el::EditState& s, std::size_t index, fields::SelectUnit unit);

}  // namespace kelp::selectable
