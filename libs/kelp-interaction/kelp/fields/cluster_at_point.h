#pragma once
// The text offset under a point of a laid-out field.

#include <cstddef>

#include "kelp/el/edit_state.h"
#include "kelp/text/para.h"

namespace kelp::text {

// The byte offset of the edit state's text nearest to (x, y), a point in
// layout units relative to the text's origin. A single-line field uses its
// one line whatever y is; otherwise the line under y, the first above the
// text and the last below it. A hidden secure field's bullets map back to
// the characters they stand for.
// The text offset a shown offset (into the field's display text) stands for,
// on a character boundary.
std::size_t text_offset_of_shown(const el::EditState& state, std::size_t shown);

std::size_t cluster_at_point(const el::EditState& state, const ParaLayout& layout, bool single_line, float x, float y,
                             float scale);

}  // namespace kelp::text
