/*
 * Turns one painted element at a time into the rectangles that answer the pointer. Each call to
 * record_regions appends to the shared Regions, so calling in paint order makes the list order the
 * stacking order. The two predicates below classify a committed node from its handlers.
 */
#include "kelp/paint/build/regions.h"

#include <cmath>

namespace kelp::paint {

namespace {

// Undoes the press scaling about the origin, so the target does not shrink under the pointer. With
// scale 0.9 and origin 100, a painted edge at 55 gives (55 - 100) / 0.9 + 100 = 50.
Vec4 unpressed(const RegionInputs& in) {
  const float p = in.press_scale;
  if (!(std::fabs(p - 1) > 1e-5f)) return in.painted;
  const auto [ox, oy] = in.origin;
  return {(in.painted.x - ox) / p + ox, (in.painted.y - oy) / p + oy, (in.painted.z - ox) / p + ox,
          (in.painted.w - oy) / p + oy};
}

Vec4 clipped(const Vec4& r, const std::optional<Vec4>& clip) { return clip ? intersect(r, *clip) : r; }

}  // namespace

void record_regions(Regions& out, const RegionInputs& in) {
  if (!in.takes_input) return;
  // Read before this node's own hit is pushed, so the count covers only nodes recorded earlier.
  const std::uint64_t before = out.hits.size();
  const Vec4 target = clipped(unpressed(in), in.clip);
  // Pushed even when clipping leaves it empty.
  if (in.hit_target) out.hits.push_back({.node = in.node, .rect = target});
  if (in.pointer_region && !is_empty(target)) out.pointer_rects.push_back(target);
  const Vec4 shown = clipped(in.painted, in.clip);
  if (in.scroll_container && !is_empty(shown))
    out.scrolls.push_back({.rect = shown, .node = in.node, .hits_before = before});
  if (in.has_help && !is_empty(shown)) out.help.push_back({.rect = shown, .node = in.node, .hits_before = before});
  if (in.drop_target && !is_empty(shown)) out.drops.push_back({.rect = shown, .node = in.node, .hits_before = before});
}

// Editable nodes are targets even without handlers.
bool is_hit_target(const commit::FlatNode& node) {
  if (node.edit || node.role == "textbox") return true;
  const el::Handlers* h = node.handlers.get();
  if (!h) return false;
  return static_cast<bool>(h->on_press) || static_cast<bool>(h->on_double_press) ||
         static_cast<bool>(h->on_secondary_press) || static_cast<bool>(h->on_hover) ||
         static_cast<bool>(h->on_hover_change) || static_cast<bool>(h->on_pointer_move_local) ||
         static_cast<bool>(h->on_drag) || static_cast<bool>(h->drag_out) || static_cast<bool>(h->on_drag_start) ||
         static_cast<bool>(h->on_drag_end);
}

bool is_drop_target(const commit::FlatNode& node) {
  const el::Handlers* h = node.handlers.get();
  return h && h->drops && static_cast<bool>(h->drops.get()->on_drop_files);
}

}  // namespace kelp::paint
