#pragma once
// After the walk: rows that the apply added to virtual lists outside the visible area
// start their entry at once; every pending row leaves its stack's pending set.

#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <functional>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/build/clip_math.h"
#include "kelp/runtime/virtual/keys.h"

namespace kelp::paint::build {

struct PendingRows {
  std::string stack_key;
  runtime::virtual_list::KeySet* rows = nullptr;  // taken out and left empty
};

struct UnseenInputs {
  const std::unordered_map<std::string, commit::NodeId>* key_index = nullptr;
  const commit::IdIndex* index_of = nullptr;
  std::span<const DrawnRect> drawn;
  // The clip of a node's parent in window device pixels.
  std::function<Vec4(std::size_t)> parent_clip;
  float window_w = 0, window_h = 0;
  float scale = 1;
};

// Whether a drawn rect (x, y, w, h, points) shows inside the clip (device pixels) and the window.
bool row_visible(const DrawnRect& r, const Vec4& clip, float scale, float window_w, float window_h);

// The node ids of the pending rows that are not visible, stacks in the given order.
std::vector<commit::NodeId> unseen_rows(std::span<PendingRows> stacks, const UnseenInputs& in);

}  // namespace kelp::paint::build
