/*
 * Turns stored layout boxes into window rectangles, gives nodes their ids and moves anchored nodes
 * beside their anchors. One forward pass does it all: a node reads the rectangles of its parent
 * and its anchor, so both must come earlier in the list. Anchors are found through a key index,
 * which is built from the node list by way of a small adapter.
 */
#include "kelp_layout/anchor/positions.h"

namespace kelp_layout::anchor {
namespace {

// The own keys of positioned nodes; their text is not read here.
class PositionedKeys final : public KeyedNodes {
 public:
  // Keeps a reference and hands out views into the nodes' strings, so the list must outlive the
  // adapter.
  explicit PositionedKeys(const std::vector<PositionedNode>& nodes) : nodes_(nodes) {}
  std::size_t size() const override { return nodes_.size(); }
  std::optional<std::string_view> own_key(std::size_t i) const override {
    return nodes_[i].own_key ? std::optional<std::string_view>(*nodes_[i].own_key) : std::nullopt;
  }
  std::string_view key_path(std::size_t i) const override { return nodes_[i].key_path; }
  std::size_t span_count(std::size_t) const override { return 0; }
  std::optional<std::string_view> span_anchor(std::size_t, std::size_t) const override { return std::nullopt; }

 private:
  const std::vector<PositionedNode>& nodes_;
};

// The first node before `i` whose own key has the bytes of `key`: the key chain lists
// nodes in flat order, so the walk ends at `i`.
std::optional<std::uint32_t> anchor_of(const KeyIndex& own_keys, const std::vector<PositionedNode>& nodes,
                                       std::uint32_t i, std::string_view key) {
  const auto head = own_keys.key_heads.find(NodeKey::hash(key));
  if (head == own_keys.key_heads.end()) return std::nullopt;
  for (std::int32_t j = static_cast<std::int32_t>(head->second); j != -1 && static_cast<std::uint32_t>(j) < i;
       j = own_keys.next_same_key[static_cast<std::size_t>(j)]) {
    // The chain is entered by hash alone, so the bytes decide whether the key matches.
    if (*nodes[static_cast<std::size_t>(j)].own_key == key) return static_cast<std::uint32_t>(j);
  }
  return std::nullopt;
}

}  // namespace

void position_nodes(PositionContext& cx, const store::LayoutStore& store, std::vector<PositionedNode>& nodes) {
  cx.node_index.clear();
  cx.node_index.reserve(nodes.size());
  bool keys_indexed = false;
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    PositionedNode& n = nodes[i];
    // An id already set is kept. Otherwise a known key path gives its old id back, and a new one
    // takes the next counter value.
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
      // The parent's rectangle is already final here, so children of an anchored box move with it.
      // An index outside the list throws.
      const PositionedNode& p = nodes.at(*n.parent);
      px = p.rect.x0;
      py = p.rect.y0;
    }
    float left = px + n.x, top = py + n.y;
    if (n.anchor.key && i > 0) {
      // Built at the first anchored node of each pass, because own keys may have changed since the
      // last one.
      if (!keys_indexed) {
        key_index::build(cx.own_keys, PositionedKeys(nodes));
        keys_indexed = true;
      }
      if (const std::optional<std::uint32_t> j = anchor_of(cx.own_keys, nodes, i, *n.anchor.key)) {
        const Rect r = cx.visual_rect ? cx.visual_rect(*j) : nodes[*j].rect;
        const Point at = place(n.anchor, r, n.width, n.height, cx.window_width, cx.window_height);
        left = at.x;
        top = at.y;
        // Keeps the local box in step with the window one: placed at (10, 34) under a parent at
        // (10, 10), it becomes (0, 24).
        n.x = at.x - px;
        n.y = at.y - py;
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
