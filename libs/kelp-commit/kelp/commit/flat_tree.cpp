#include "kelp/commit/flat_tree.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit {

bool descends_from(std::span<const FlatNode> nodes, std::uint32_t i, std::uint32_t root) {
  for (std::optional<std::uint32_t> a = nodes[i].parent; a; a = nodes[*a].parent) {
    if (*a == root) return true;
  }
  return false;
}

std::optional<std::uint32_t> index_of_path(std::span<const FlatNode> nodes, std::string_view path) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == path) return i;
  }
  return std::nullopt;
}

std::uint32_t subtree_end(std::span<const FlatNode> nodes, std::uint32_t index) {
  // The subtree's nodes follow their root, each with a parent at or after it.
  std::uint32_t j = index + 1;
  while (j < nodes.size() && nodes[j].parent && *nodes[j].parent >= index) ++j;
  return j;
}

// The node's own reads and writes of its visual record. They sit here rather
// than in a source file of their own: a new file moves the library's unity
// batch boundaries, and with them what the compiler inlines elsewhere (the
// hit tests' lookups among them).
const el::VisualRecord* FlatNode::visual_record() const { return visual.get(); }

bool FlatNode::has_follow() const { return visual && visual->follow.has_value(); }

const std::optional<std::string>& FlatNode::anchor_key() const {
  static const std::optional<std::string> none;
  return visual ? visual->anchor.key : none;
}

el::VisualRecord& visual_mut(FlatNode& node) { return el::visual_mut(node.visual); }

void set_text_made(FlatNode& node, std::optional<TextCut> fit, const TextLaidFor& laid_for) {
  if (!fit && laid_for == kNothingLaidFor) {
    node.text_made = {};
    return;
  }
  node.text_made = Rc<TextMade>::make(TextMade{.fit = fit, .laid_for = laid_for});
}

void set_text_fit(FlatNode& node, std::optional<TextCut> fit) {
  const TextLaidFor laid_for = node.text_laid_for();
  set_text_made(node, fit, laid_for);
}

}  // namespace kelp::commit

const kelp_layout::anchor::AnchorSpec* kelp_layout::anchor::NodeAccess<kelp::commit::FlatNode>::anchor(
    const FlatNode& n) {
  return n.visual && n.visual->anchor.key ? &n.visual->anchor : nullptr;
}
