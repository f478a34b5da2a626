#include "kelp/commit/layout/write_back.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/layout/visual_rect.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::relayout {
namespace {

const std::optional<std::string> kNoAnchor;

// A node new to the list takes the id its key path holds, or the next one.
[[gnu::noinline]] NodeId stable_id(IdTables& ids, const std::string& key_path) {
  const auto found = ids.key_paths.find(key_path);
  if (found != ids.key_paths.end()) return found->second;
  const NodeId id = ids.next_id++;
  ids.key_paths.emplace(key_path, id);
  return id;
}

}  // namespace

std::optional<std::uint32_t> find_anchor(std::span<const FlatNode> nodes, std::uint32_t index, std::string_view key) {
  for (std::uint32_t j = 0; j < index; ++j) {
    if (nodes[j].key && nodes[j].key->size() == key.size() && *nodes[j].key == key) return j;
  }
  return std::nullopt;
}

void write_back(IdTables& ids, const kelp_layout::store::LayoutStore& store, std::span<FlatNode> nodes,
                float window_width, float window_height, const ScrollStates* scrolls,
                std::span<const std::uint32_t> anchored, const std::optional<TextLay>& lay_now,
                std::vector<TextWidth>& texts) {
  IdMap* const index = ids.node_index;
  if (index != nullptr) {
    index->clear();
    index->reserve(nodes.size());
  }
  texts.clear();
  // One growth at most.
  if (!lay_now) texts.reserve(nodes.size());
  // Read through a local span: the store's own bounds would be read again after every
  // write through a node.
  const std::span<const kelp_layout::store::LayoutNode> records = store.records();
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::size_t past = 0;  // the listed nodes before `next_listed`
  std::uint32_t next_listed = anchored.empty() ? kNone : anchored.front();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    FlatNode& n = nodes[i];
    if (n.id == 0) n.id = stable_id(ids, n.key_path);
    if (index != nullptr) (*index)[n.id] = i;
    if (n.layout_slot >= records.size()) base::fatal("write-back: a node's layout slot is beyond the store");
    const kelp_layout::store::NodeLayout& l = records[n.layout_slot].layout;
    n.frame = {l.x, l.y, l.width, l.height};
    const Rect parent = n.parent ? nodes[*n.parent].rect : Rect{};
    float left = parent.x0 + l.x, top = parent.y0 + l.y;
    // Only a listed node is asked for its visual record, and so for an anchor.
    const bool listed = i == next_listed;
    if (listed) {
      while (past < anchored.size() && anchored[past] <= i) ++past;
      next_listed = past < anchored.size() ? anchored[past] : kNone;
    }
    if (const std::optional<std::string>& key = listed && n.visual ? n.anchor_key() : kNoAnchor; key && i > 0) {
      if (const auto j = find_anchor(nodes, i, *key)) {
        const Rect shown = scrolls != nullptr ? scroll::visual_rect(nodes, *j, *scrolls) : nodes[*j].rect;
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
    // The body lies beside the id read above.
    if (!n.text) continue;
    const float width = std::max(l.width - l.inset_left - l.inset_right, 0.0f);
    if (lay_now) {
      text_layout::layout_node_if_changed(lay_now->cx, n, width, lay_now->scale, lay_now->epoch);
    } else {
      texts.push_back({.node = i, .width = width});
    }
  }
}

}  // namespace kelp::commit::relayout
