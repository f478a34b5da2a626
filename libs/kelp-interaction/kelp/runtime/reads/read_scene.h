#pragma once
// What layout reads need of a window's runtime besides its flat nodes: the window's
// size, the scroll offsets of scroll containers, a node's rectangle as shown, and the
// text-anchor and selection geometry of the text code.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp_layout/keys/key_index.h"

namespace kelp::runtime {

struct ScrollOffset {
  double x = 0, y = 0;
};

// The text spans that carry an anchor: the node that holds them and the union of their
// rectangles in the node's layout coordinates.
struct AnchorHit {
  std::uint32_t node = 0;
  commit::Rect rect;
};

// A selected byte range of the node with this exact key path.
struct SelectedRange {
  std::string key_path;
  std::uint32_t start = 0, end = 0;
};

// A node list read against: the installed one, or a commit's output before it is
// installed, with its selected ranges.
struct NodeSet {
  std::span<const commit::FlatNode> nodes;
  std::span<const SelectedRange> ranges;
};

struct ReadScene {
  float window_width = 0, window_height = 0;
  // The scroll offsets of a scroll container, by stable node id.
  std::function<std::optional<ScrollOffset>(commit::NodeId)> scroll_offset;
  // Node i's rectangle as shown (stuck; scrolled when `scrolled`), window points; by
  // default its rect.
  std::function<commit::Rect(std::span<const commit::FlatNode>, std::uint32_t, bool scrolled)> visual_rect;
  // The spans whose anchor `key` names, through the index when given.
  std::function<std::optional<AnchorHit>(const kelp_layout::KeyIndex*, std::span<const commit::FlatNode>,
                                         std::string_view key)>
      anchor_rect;
  // The current selection's rectangles (window coordinates) over the installed nodes.
  std::function<std::vector<el::Rect>()> selection_rects;
  // The rectangles of a byte range of node i, window coordinates.
  std::function<std::vector<el::Rect>(std::span<const commit::FlatNode>, std::uint32_t node, std::uint32_t start,
                                      std::uint32_t end)>
      range_rects;
};

}  // namespace kelp::runtime
