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
std::size_t cluster_at_point(const el::EditState& state, const ParaLayout& layout, bool single_line, float x, float y,
                             float scale);

}  // namespace kelp::text
