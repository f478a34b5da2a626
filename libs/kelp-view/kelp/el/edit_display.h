#pragma once
// Where a range of a field's text shows in its displayed text: the same bytes, or for a
// hidden secure field its bullets (three bytes each), or the whole fixed mask of a
// multi-line one.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelp/el/edit_state.h"

namespace kelp::el {

// `offset` capped at the length and moved back to the start of its character.
std::uint32_t char_start(std::string_view text, std::uint32_t offset);
std::size_t char_count(std::string_view text);

// The display range of the text range [a, b), without regard to a composition; a and b
// lie on character starts (or at or past the end).
TextRange display_range(const EditState& state, std::uint32_t a, std::uint32_t b);

}  // namespace kelp::el
