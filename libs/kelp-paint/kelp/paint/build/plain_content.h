#pragma once
// Whether a node's content reads nothing but its own records: no edit state (a caret,
// a selection that follows the keyboard), no image, icon or shape (placed afresh from
// the window's pictures and icon hooks), and a text without links (whose looks follow
// hover, press and focus) or pills (their pictures are placed afresh). Asked of every
// node a build may keep: inline.

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"

namespace kelp::paint::build {

// The part of plain_content its paint and text records answer: the same records give
// the same answer, so a caller that kept the answer beside the records may reuse it.
inline bool plain_records(const commit::FlatNode& n) {
  const el::Decoration* d = paint_of(n).decoration.get();
  if (d && (d->image || d->icon || d->shape)) return false;
  if (!n.text) return true;
  return n.text->links.empty() && n.text->pills.empty();
}

inline bool plain_content(const commit::FlatNode& n) { return !n.edit && plain_records(n); }

}  // namespace kelp::paint::build
