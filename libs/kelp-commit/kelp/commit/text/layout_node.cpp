#include "kelp/commit/text/layout_node.h"

#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/el/text_body.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::commit::text_layout {

namespace {

// Lays the node's text out into its layout and gives the cut of a shortened text.
std::optional<TextCut> lay_out(TextCx& cx, FlatNode& node, float width, float scale) {
  // A piece of a shared shaping is measured from it, but shows a layout of its own
  // text: the shared layout holds the whole text, which paint would draw entire.
  NodeText t = layout_body(cx, *node.text, width, scale);
  node.text_layout = std::move(t.layout);
  return t.fitted ? std::optional<TextCut>(TextCut{t.cut_start, t.cut_end}) : std::nullopt;
}

// What the node's text would be laid out for now, the layout left out; none when the
// body has no recorded key to tell a changed body by.
std::optional<TextLaidFor> laid_for(const el::TextBody& b, float width, float scale, std::uint64_t epoch) {
  if (is_secure(b)) return std::nullopt;
  const std::optional<std::uint64_t> key = recorded_key(BodyInputs(b, scale));
  if (!key) return std::nullopt;
  return TextLaidFor{.body = &b, .content_key = *key, .epoch = epoch, .width = width, .scale = scale};
}

}  // namespace

void layout_node(TextCx& cx, FlatNode& node, float width, float scale) {
  if (!node.text) return;
  const std::optional<TextCut> fit = lay_out(cx, node, width, scale);
  set_text_fit(node, fit);
}

void layout_node_recorded(TextCx& cx, FlatNode& node, float width, float scale, std::uint64_t epoch) {
  if (!node.text) return;
  std::optional<TextLaidFor> now = laid_for(*node.text, width, scale, epoch);
  const std::optional<TextCut> fit = lay_out(cx, node, width, scale);
  if (now) now->layout = node.text_layout.get();
  set_text_made(node, fit, now.value_or(TextLaidFor{}));
}

}  // namespace kelp::commit::text_layout
