/*
 * Empties each stack's set of pending rows and collects the node ids of those that were drawn out
 * of sight. A row is traced from its key to a node id, then to an index, then to its drawn
 * rectangle. A row that fails any of these steps is left out of the result but still leaves the
 * set.
 */
#include "kelp/paint/build/unseen_rows.h"

#include "base/fatal.h"

namespace kelp::paint::build {

bool row_visible(const DrawnRect& r, const Vec4& clip, float s, float ww, float wh) {
  const float x0 = nan_max(nan_max(r.x, clip.x / s), 0.0f);
  const float x1 = nan_min(nan_min(r.x + r.w, clip.z / s), ww);
  const float y0 = nan_max(nan_max(r.y, clip.y / s), 0.0f);
  const float y1 = nan_min(nan_min(r.y + r.h, clip.w / s), wh);
  // Strict comparisons: a row that only touches the clip's edge, or has no height, is not visible.
  return x1 > x0 && y1 > y0;
}

std::vector<commit::NodeId> unseen_rows(std::span<PendingRows> stacks, const UnseenInputs& in) {
  std::vector<commit::NodeId> unseen;
  for (PendingRows& stack : stacks) {
    if (!stack.rows || stack.rows->empty()) continue;
    runtime::virtual_list::KeySet rows;
    rows.swap(*stack.rows);
    for (const std::string& row : rows) {
      if (!in.key_index || !in.index_of) continue;
      // Rows are indexed under the stack's key, a slash and their own key.
      const auto id = in.key_index->find(stack.stack_key + "/" + row);
      if (id == in.key_index->end()) continue;
      const auto idx = in.index_of->find(id->second);
      if (idx == in.index_of->end() || idx->second >= in.drawn.size()) continue;
      const Vec4 clip = in.parent_clip ? in.parent_clip(idx->second) : draw::CLIP_UNBOUNDED;
      if (!row_visible(in.drawn[idx->second], clip, in.scale, in.window_w, in.window_h)) unseen.push_back(id->second);
    }
    // The stack keeps an empty set with the storage it had.
    rows.clear();
    stack.rows->swap(rows);
  }
  return unseen;
}

}  // namespace kelp::paint::build
