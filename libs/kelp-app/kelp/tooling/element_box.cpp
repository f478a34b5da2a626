/*
 * Finds an element's rectangle in window points from its key: one hit view is taken of the window
 * state, the key is looked up in it, and the index found picks the rectangle, so lookup and
 * measuring must share that view.
 */
#include "kelp/tooling/element_box.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::tooling {
namespace {

std::optional<std::uint32_t> by_own_key(const input::HitView& v, std::string_view key) {
  for (std::uint32_t i = 0; i < v.nodes.size(); ++i) {
    const commit::FlatNode& n = v.nodes[i];
    // Nodes without a key never match, and when the view carries no exit test every node counts as
    // live.
    if (n.key && *n.key == key && (!v.is_exiting || !v.is_exiting(i))) return i;
  }
  return std::nullopt;
}

}  // namespace

el::Rect drawn_box(const input::HitView& v, std::uint32_t i) {
  if (i < v.painted->visual.size()) {
    const el::Rect& f = v.painted->visual[i];
    // One positive side is enough, so a line of zero height keeps its painted place; only an empty
    // entry falls through to layout.
    if (f.width > 0 || f.height > 0) return f;
  }
  const commit::FlatNode& n = v.nodes[i];
  const commit::Rect r = input::hit::layer_rect_to_window(v, n.id, n.rect);
  return {.x = r.x0, .y = r.y0, .width = r.x1 - r.x0, .height = r.y1 - r.y0};
}

std::optional<el::Rect> element_box(const window_state::WindowState& rt, std::string_view key) {
  const input::HitView v = input::hit_view(rt);
  std::optional<std::uint32_t> node = input::hit::find_by_key(v, key);
  if (!node) node = by_own_key(v, key);
  if (!node) return std::nullopt;
  return drawn_box(v, *node);
}

el::Point centre_of(const el::Rect& r) { return {.x = r.x + r.width / 2, .y = r.y + r.height / 2}; }

}  // namespace kelp::tooling
