#include "kelp/commit/layout/write_back.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::relayout {
namespace {

const std::optional<std::string> kNoAnchor;

}  // namespace

std::optional<std::uint32_t> find_anchor(std::span<const FlatNode> nodes, std::uint32_t index, std::string_view key) {
  for (std::uint32_t j = 0; j < index; ++j) {
    if (nodes[j].key && nodes[j].key->size() == key.size() && *nodes[j].key == key) return j;
  }
  return std::nullopt;
}

void write_back(IdTables& ids, const kelp_layout::store::LayoutStore& store, std::span<FlatNode> nodes,
                float window_width, float window_height, const VisualRect& visual_rect) {
  if (ids.node_index != nullptr) {
    ids.node_index->clear();
    ids.node_index->reserve(nodes.size());
  }
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    FlatNode& n = nodes[i];
    if (n.id == 0) {
      const auto found = ids.key_paths.find(n.key_path);
      if (found != ids.key_paths.end()) {
        n.id = found->second;
      } else {
        n.id = ids.next_id++;
        ids.key_paths.emplace(n.key_path, n.id);
      }
    }
    if (ids.node_index != nullptr) (*ids.node_index)[n.id] = i;
    const kelp_layout::store::NodeLayout& l = store.node(n.layout_slot).layout;
    n.frame = {l.x, l.y, l.width, l.height};
    const Rect parent = n.parent ? nodes[*n.parent].rect : Rect{};
    float left = parent.x0 + l.x, top = parent.y0 + l.y;
    // Most nodes have no visual record, and so no anchor: no call to look for one.
    if (const std::optional<std::string>& key = n.visual ? n.anchor_key() : kNoAnchor; key && i > 0) {
      if (const auto j = find_anchor(nodes, i, *key)) {
        const Rect shown = visual_rect ? visual_rect(nodes, *j) : nodes[*j].rect;
        const kelp_layout::anchor::Point at =
            kelp_layout::anchor::place(n.visual->anchor, shown, l.width, l.height, window_width, window_height);
        left = at.x;
        top = at.y;
        n.frame.x = at.x - parent.x0;
        n.frame.y = at.y - parent.y0;
      }
    }
    n.rect = {left, top, left + l.width, top + l.height};
    n.insets = {l.inset_left, l.inset_top, l.inset_right, l.inset_bottom};
  }
}

}  // namespace kelp::commit::relayout
