#pragma once
// The text layout of a flat node at its content width: the layout paint, caret and
// selection use, with the cut range when the text was shortened to fit.

#include <bit>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/node_text.h"
#include "kelp/el/text_body.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::text_layout {

// Lays the node's text out at `width` points and stores the result in the node; a node
// without a text record is left as it is. The node's previous layout is released.
void layout_node(TextCx& cx, FlatNode& node, float width, float scale);

// Whether the node holds the layout made for its very body, content key, width, scale
// and the layout epoch `epoch` (see `TextLaidFor`). Never for a secure body, nor for
// one without a recorded key at this scale. Inline: the layout phase asks it of every
// text of the window, and nearly every one answers yes.
inline bool holds_layout_for(const FlatNode& node, float width, float scale, std::uint64_t epoch) {
  if (!node.text || !node.text_layout) return false;
  const el::TextBody& b = *node.text;
  if (b.secure || !b.layout_key ||
      std::bit_cast<std::uint32_t>(b.layout_key->width) != std::bit_cast<std::uint32_t>(scale)) {
    return false;
  }
  return node.text_laid_for() == TextLaidFor{.body = &b,
                                           .layout = node.text_layout.get(),
                                           .content_key = b.layout_key->key,
                                           .epoch = epoch,
                                           .width = width,
                                           .scale = scale};
}

// Lays the node's text out as `layout_node` does and records what the layout was made for.
void layout_node_recorded(TextCx& cx, FlatNode& node, float width, float scale, std::uint64_t epoch);

// `layout_node`, unless the node holds the layout made for what it shows now
// (`holds_layout_for`): then the layout and cut it holds are kept.
inline void layout_node_if_changed(TextCx& cx, FlatNode& node, float width, float scale, std::uint64_t epoch) {
  if (!node.text) return;
  if (holds_layout_for(node, width, scale, epoch)) {
    // Kept, not looked up: the caches' trim still counts the layout as used.
    node.text_layout->kept_frame = cx.text_frame;
    return;
  }
  layout_node_recorded(cx, node, width, scale, epoch);
}

}  // namespace kelp::commit::text_layout
