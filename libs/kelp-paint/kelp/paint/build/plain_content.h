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

inline bool plain_content(const commit::FlatNode& n) {
  const el::Decoration* d = paint_of(n).decoration.get();
  if (n.edit || (d && (d->image || d->icon || d->shape))) return false;
  if (!n.text) return true;
  return n.text->links.empty() && n.text->pills.empty();
}

}  // namespace kelp::paint::build
