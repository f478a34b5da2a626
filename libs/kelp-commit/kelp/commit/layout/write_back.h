#pragma once
// After a layout run: every flat node gets a stable id, its box relative to its parent
// and its content insets from its layout record, and its window rectangle; an anchored
// node is placed against the first earlier node with the anchor's key, as shown. Each
// text node's content width is read there too, for the text phase.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp/commit/view_cx.h"
#include "kelp/text/text_cx.h"
#include "kelp_layout/store.h"

namespace kelp::commit::relayout {

// The window's stable-id tables, borrowed: ids are never reused, a key path keeps its id.
// The index of the laid-out list is filled only for a caller that reads it.
struct IdTables {
  PathMap& key_paths;
  NodeId& next_id;
  IdMap* node_index = nullptr;
};

// A text node and the width of its content box (its layout's width less its insets,
// not below 0), as the write-back reads it from the node's layout record.
struct TextWidth {
  std::uint32_t node = 0;
  float width = 0;
};

// What laying a text out at its content width needs besides the node.
struct TextLay {
  text::TextCx& cx;
  float scale = 1;
  std::uint64_t epoch = 0;
};

// An anchored node is placed against its anchor as shown, moved by the scroll offsets of
// `scrolls` (`scroll::visual_rect`); none: as laid out.
// `anchored` lists, in increasing order, the nodes that may have an anchor (a listed
// node without one is placed in its parent): the nodes with a visual record are few,
// and the pass reads no other node's record to learn it has none.
// Each text node is laid out on the spot with `lay_now` (for a layout that is final:
// the node is at hand, and the phase reads it and its record once), else noted in
// `texts` (refilled, in list order) for a later pass.
void write_back(IdTables& ids, const kelp_layout::store::LayoutStore& store, std::span<FlatNode> nodes,
                float window_width, float window_height, const ScrollStates* scrolls,
                std::span<const std::uint32_t> anchored, const std::optional<TextLay>& lay_now,
                std::vector<TextWidth>& texts);

// The first node before `index` whose own key equals `key`.
std::optional<std::uint32_t> find_anchor(std::span<const FlatNode> nodes, std::uint32_t index, std::string_view key);

}  // namespace kelp::commit::relayout
