#pragma once
// Unseen nodes: a node out of reach of the visible area now (its clip grown by
// 32 points, scroll positions taken as they are and as they will be clamped)
// that was not visible at the last paint starts no motion nobody would see.

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/reused_spans.h"
#include "kelp/commit/flat_list.h"
#include "kelp/commit/memo_types.h"
#include "kelp/commit/view_cx.h"

namespace kelp::commit::apply {

// What the last paint recorded per node of the list it painted.
struct LastPaint {
  bool valid = false;
  std::vector<std::uint8_t> visible;  // 1: the node's rect met its clip
  std::vector<Frame> rects;           // painted x, y, width, height
  std::vector<float> opacity;         // painted opacity
  std::vector<float> scales;          // accumulated visual scale
  std::vector<Rect> child_clips;      // the clip the node's children lie in, points
  std::vector<NodeId> ids;            // the painted nodes' ids, in list order
  std::vector<float> clipped;         // painted height inside the node's clip, parallel to `ids`
};

struct UnseenInputs {
  std::span<const FlatNode> old_nodes;
  std::span<const FlatNode> new_nodes;
  const LastPaint& paint;
  const IdMap& old_index;  // stable id -> index in the old list
  // Stable id -> index in the new list, asked for only when the marks need it: a commit
  // whose last paint saw every node fills no index.
  std::function<const IdMap&()> new_index;
  std::span<const ReusedSpan> spans;
  const ScrollStates& scroll_states;
  float window_width = 0;
  float window_height = 0;
};

// One byte per new node, 1 = unseen; empty when no node is.
void unseen_marks(const UnseenInputs& in, std::vector<std::uint8_t>& marks);

// Every old node is still at its own position in the new list, as after a commit that
// changed no node's place: then every old node is in the new list, which a position by
// position look shows without an index of the new list. A carried run that kept its
// paths and its position holds the old ids index for index: its nodes are not read.
bool old_ids_in_place(std::span<const FlatNode> old_nodes, std::span<const FlatNode> new_nodes,
                      std::span<const SpliceRun> carried = {});

// Every old node is still in the new list (`new_index`); an empty old list is.
bool old_nodes_covered(std::span<const FlatNode> old_nodes, const IdMap& new_index);

}  // namespace kelp::commit::apply
