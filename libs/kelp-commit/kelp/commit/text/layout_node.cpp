#include "kelp/commit/text/layout_node.h"

#include "kelp/commit/flat_node.h"

namespace kelp::commit::text_layout {

void layout_node(TextCx& cx, FlatNode& node, float width, float scale) {
  if (!node.text) return;
  // A piece of a shared shaping is measured from it, but shows a layout of its own
  // text: the shared layout holds the whole text, which paint would draw entire.
  NodeText t = layout_body(cx, *node.text, width, scale);
  node.text_layout = std::move(t.layout);
  node.text_fit = t.fitted ? std::optional<TextCut>(TextCut{t.cut_start, t.cut_end}) : std::nullopt;
}

}  // namespace kelp::commit::text_layout
