#include "kelp_layout/anchor/positions.h"

namespace kelp_layout::anchor {

void position_nodes(PositionContext& cx, const store::LayoutStore& store, std::vector<PositionedNode>& nodes) {
  cx.node_index.clear();
  cx.node_index.reserve(nodes.size());
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    PositionedNode& n = nodes[i];
    if (n.id == 0) {
      auto found = cx.key_paths.find(n.key_path);
      if (found != cx.key_paths.end()) {
        n.id = found->second;
      } else {
        n.id = cx.next_id++;
        cx.key_paths.emplace(n.key_path, n.id);
      }
    }
    cx.node_index[n.id] = i;
    const store::NodeLayout& l = store.node(n.layout_slot).layout;
    n.x = l.x;
    n.y = l.y;
    n.width = l.width;
    n.height = l.height;
    float px = 0, py = 0;
    if (n.parent) {
      const PositionedNode& p = nodes.at(*n.parent);
      px = p.rect.x0;
      py = p.rect.y0;
    }
    float left = px + n.x, top = py + n.y;
    if (n.anchor.key && i > 0) {
      for (std::uint32_t j = 0; j < i; ++j) {
        if (nodes[j].own_key && *nodes[j].own_key == *n.anchor.key) {
          Rect r = cx.visual_rect ? cx.visual_rect(j) : nodes[j].rect;
          Point at = place(n.anchor, r, n.width, n.height, cx.window_width, cx.window_height);
          left = at.x;
          top = at.y;
          n.x = at.x - px;
          n.y = at.y - py;
          break;
        }
      }
    }
    n.rect = {left, top, left + n.width, top + n.height};
    n.inset_left = l.inset_left;
    n.inset_top = l.inset_top;
    n.inset_right = l.inset_right;
    n.inset_bottom = l.inset_bottom;
  }
}

}  // namespace kelp_layout::anchor
