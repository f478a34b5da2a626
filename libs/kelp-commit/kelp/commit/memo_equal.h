#pragma once
// Equality rules of memo reuse: an element against the element as it was
// memoised, and the inline paint properties of two nodes. Texts compare by
// bytes, floats by value (a NaN is never equal, so it always rebuilds),
// shared records by identity first and then by value where they have one.

#include "kelp/el/el.h"

namespace kelp::commit {

bool node_props_eq(const el::PaintProps& a, const el::PaintProps& b);

}  // namespace kelp::commit

namespace kelp::commit::memo_reuse {

bool same_visual(const el::VisualRecord& a, const el::VisualRecord& b);
// Whether `element` equals `memoised`, attribute by attribute; an element
// with own children or an edit state never does.
bool same_element(const el::El& element, const el::El& memoised);

}  // namespace kelp::commit::memo_reuse
