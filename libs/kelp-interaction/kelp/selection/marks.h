#pragma once
// Marks of texts and the anchors they name. A named mark is a place inside a
// text that other code finds by an anchor key: the name alone, or key path
// segments, "/", the name, where the segments are the last keyed segments of
// the text's key path ("row-7/term" finds "term" in "list/row-7/#0"). A styled
// span's anchor names a place the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/reads/read_scene.h"

namespace kelp::links {

struct MarkRect {
  std::uint64_t mark = 0;  // the mark's index in its text
  commit::Rect rect;
};

// One entry per line box of each mark of node `i`, in mark order, the node's
// box at `rect`; `window_scale` is device pixels per point and `scale` the
// text scale to draw at.
std::vector<MarkRect> mark_rects(std::span<const commit::FlatNode> nodes, std::uint32_t i, const commit::Rect& rect,
                                 float window_scale, float scale);

// One anchor search over several nodes: the first node with a matching place
// and the bounding rectangle of every matching place seen.
struct AnchorSearch {
  std::span<const commit::FlatNode> nodes;
  std::optional<std::string_view> scope;  // only texts whose parent path has this segment
  std::string_view key;
  float window_scale = 1.0f;
  std::optional<std::uint32_t> found;
  std::optional<commit::Rect> rect;
};
void node_anchor_rect(AnchorSearch& cx, std::uint32_t i);

// The places that `key` names, in layout coordinates (the layout rectangle,
// no transforms, text scale 1); `index` only when built for `nodes`.
std::optional<runtime::AnchorHit> anchor_rect(float window_scale, std::span<const commit::FlatNode> nodes,
                                              const runtime::KeyIndex* index, std::optional<std::string_view> scope,
                                              std::string_view key);

}  // namespace kelp::links
