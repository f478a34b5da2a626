// Whether a pointer movement over an overlay needs a new frame: overlays skip
// frames for movements that change nothing visible.

#include "kelp/commit/flat_node.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/visual.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {

bool has_look(const commit::FlatNode& n) {
  const el::HoverStyle* s = n.visual && n.visual->hover_style ? n.visual->hover_style.get() : nullptr;
  return s != nullptr && (s->has_hover() || s->has_press());
}

// A node with a hover or press look is entered or left.
bool look_changes(const window_state::WindowState& rt, const input::HitView& v, el::Point to) {
  const window_state::PointerState& ptr = rt.input.pointer;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (!has_look(rt.nodes[i])) continue;
    const bool now = input::hit::node_contains(v, i, to);
    if (ptr.inside ? now != input::hit::node_contains(v, i, ptr.pos) : now) return true;
  }
  return false;
}

bool help_changes(const window_state::WindowState& rt, const input::HitView& v, el::Point to) {
  const window_state::HelpState& help = rt.input.help;
  if (help.suppressed || (v.painted->help_regions.empty() && !help.current)) return false;
  const std::optional<input::hit::HelpHit> under = input::hit::help_region_at(v, to);
  if (!under) return help.shown_key.has_value();
  return help.shown_key != rt.nodes[under->node].key_path;
}

}  // namespace

bool moved_needs_frame(window_state::WindowState& rt, float x, float y) {
  const window_state::PointerState& ptr = rt.input.pointer;
  // A move back to the handled point still replaces one held back.
  if (ptr.inside && ptr.pos.x == x && ptr.pos.y == y && !ptr.pending_move) return false;
  const input::HitView v = input::hit_view(rt);
  const el::Point to{x, y};
  const bool visible_change = look_changes(rt, v, to) || help_changes(rt, v, to);
  const std::size_t queued = rt.events.size();
  const bool was_inside = ptr.press_inside;
  defer_move(rt, x, y);
  // A move held back waits for the frame that handles it.
  return visible_change || rt.events.size() > queued || ptr.press_inside != was_inside ||
         ptr.pending_move.has_value();
}

}  // namespace kelp::pointer
