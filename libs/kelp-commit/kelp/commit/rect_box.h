#pragma once
// A node rectangle given by its corners, as the element box (corner and size)
// that element handlers and selections use.

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/shape.h"

namespace kelp::commit {

inline el::Rect box_of(const Rect& r) { return {.x = r.x0, .y = r.y0, .width = r.x1 - r.x0, .height = r.y1 - r.y0}; }

}  // namespace kelp::commit
