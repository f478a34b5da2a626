#pragma once
// The text layout of a flat node at its content width: the layout paint, caret and
// selection use, with the cut range when the text was shortened to fit.

#include "kelp/commit/flat_list.h"
#include "kelp/commit/text/node_text.h"

namespace kelp::commit::text_layout {

// Lays the node's text out at `width` points and stores the result in the node; a node
// without a text record is left as it is. The node's previous layout is released.
void layout_node(TextCx& cx, FlatNode& node, float width, float scale);

// The same, unless the node holds the layout made for its very body, content key, width,
// scale and the layout epoch `epoch` (see `TextLaidFor`): then the layout and cut it
// holds are kept. A secure body, or one without a
// recorded key at this scale, is always laid out.
void layout_node_if_changed(TextCx& cx, FlatNode& node, float width, float scale, std::uint64_t epoch);

}  // namespace kelp::commit::text_layout
