#include "kelp/commit/text/layout_node.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/shared_runs.h"
#include "kelp/el/visual.h"

namespace kelp::commit::text_layout {

void layout_node(TextCx& cx, FlatNode& node, float width, float scale) {
  if (!node.text) return;
  if (std::optional<SharedPiece> piece = shared_piece(cx, BodyInputs(*node.text, scale))) {
    // The node shows its piece of the shared layout; its visual record keeps the runs' layout.
    node.text_layout = piece->runs->layout;
    node.text_fit.reset();
    el::visual_mut(node.visual).text_layout = piece->runs->layout;
    return;
  }
  NodeText t = layout_body(cx, *node.text, width, scale);
  node.text_layout = std::move(t.layout);
  node.text_fit = t.fitted ? std::optional<TextCut>(TextCut{t.cut_start, t.cut_end}) : std::nullopt;
}

}  // namespace kelp::commit::text_layout
