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

// In place: the move took the records (a moved record reference is left empty) and the
// strings, so only what a move copies is set back, which costs a fraction of building
// a fresh node and moving it in. The plain values are written as the constants a fresh
// node holds (the placeholder test compares each with a fresh node's): read from a
// fresh node, each cost a load besides its store, and the stores could not be merged.
void leave_placeholder(FlatNode& moved_from) {
  static_assert(sizeof(FlatNode) == 312, "a member added to the flat node is set back here too");
  FlatNode& p = moved_from;
  p.key_path.clear();
  p.key.reset();
  p.role = "group";
  p.text_fit.reset();
  p.text_laid_for = TextLaidFor{};
  p.spring_duration = 0.3f;
  p.spring_bounce = 0.0f;
  p.scale = 1.0f;
  p.loop_rate = 1.0f;
  p.mark = 0;
  p.instant = false;
  p.streaming = false;
  p.growth_hold = false;
  p.inert = false;
  p.hidden = false;
  p.pressable = false;
  p.pointer_target = false;
  p.scale_tracked = false;
  p.paint_tracked = false;
  p.group_rest = false;
  p.quiet_entry = false;
  p.selection_scope = false;
  p.mark_b = 0;
  p.taken = true;
  p.presence_mode = PresenceMode::own;
  p.secondary_mark = false;
  p.ime_target = false;
}

}  // namespace kelp::commit

const kelp_layout::anchor::AnchorSpec* kelp_layout::anchor::NodeAccess<kelp::commit::FlatNode>::anchor(
    const FlatNode& n) {
  return n.visual && n.visual->anchor.key ? &n.visual->anchor : nullptr;
}
