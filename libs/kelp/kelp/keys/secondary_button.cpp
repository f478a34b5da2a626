// Secondary presses and releases: finding the target, and what a click queues.

#include "kelp/keys/secondary_button.h"

#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/pointer/pointer.h"
#include "kelp/input/view.h"
#include "kelp/keys/node_facts.h"
#include "kelp/runtime/runtime.h"

namespace kelp::secondary {
namespace {

using input::HitView;
using input::Point;
using runtime::EventKind;

// Only asks whether a handler is set; nothing is called.
bool has_secondary_handler(const commit::FlatNode& n) {
  return static_cast<bool>(input::handlers_of(n).on_secondary_press);
}

// A title-bar area with nothing of its own to do with the pointer there.
bool bare_titlebar_at(const runtime::Runtime& rt, Point p) {
  const HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> hit = input::hit::topmost_at(v, p);
  // With no node under the point, the band height decides, its lower edge excluded: with a band of
  // 28, y = 27 counts as title bar and y = 28 does not.
  if (!hit) return p.y < rt.input.pointer.titlebar_band_height;
  const commit::FlatNode& n = v.nodes[*hit];
  const el::Handlers& h = input::handlers_of(n);
  const bool handles = h.on_press || h.on_double_press || h.on_drag || h.drag_out;
  // A secondary handler is not asked about here; the press calls this only after target_at found
  // no target.
  return n.pointer_target && !handles && !input::hit::editable_target(v, *hit);
}

void leave_if_outside(runtime::Runtime& rt) {
  input::PointerState& ptr = rt.input.pointer;
  // Taken and cleared in one step, so a deferred leave is carried out once.
  const bool deferred = std::exchange(ptr.leave_deferred, false);
  const Point p = ptr.pos;
  // The right and bottom edges count as outside: in a viewport 300 wide, x = 299 is inside and x =
  // 300 is not.
  const bool outside = p.x < 0 || p.y < 0 || p.x >= rt.viewport[0] || p.y >= rt.viewport[1];
  if (deferred || (ptr.inside && outside)) input::pointer::leave(rt);
}

// `local` is relative to the element, `window` to the window; the event carries both.
void queue_at(runtime::Runtime& rt, EventKind kind, std::string key, Point local, Point window) {
  runtime::InputEvent e(kind, std::move(key));
  e.local = local;
  e.point = window;
  rt.events.push(std::move(e));
}

}  // namespace

// Walks from the region at the point up through its parents, and the nearest node with a secondary
// handler or a bound text field wins. An ineligible node on the way ends the search with no
// target, even if a node above it has a handler.
std::optional<std::string> target_at(const runtime::Runtime& rt, float x, float y) {
  const HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> region = input::hit::region_at(v, {x, y});
  for (std::optional<std::uint32_t> a = region; a; a = v.nodes[*a].parent) {
    if (!input::hit::eligible(v, *a)) return std::nullopt;
    const commit::FlatNode& n = v.nodes[*a];
    if (has_secondary_handler(n) || (n.edit && keys::bound_field(n))) return n.key_path;
  }
  return std::nullopt;
}

// Records what the release will compare against, and turns off the focus ring and the current
// help. Nothing is queued yet, since a click needs both halves.
void on_secondary_press(runtime::Runtime& rt, float x, float y) {
  input::PointerState& ptr = rt.input.pointer;
  const Point p{x, y};
  ptr.pos = p;
  ptr.inside = true;
  input::HoverState& hover = rt.input.hover;
  if (!hover.motion_override && input::motion::any_active(rt)) hover.motion_override = true;
  hover.moving = false;
  rt.key_state.focus.focus_visible = false;
  if (rt.input.help.current) {
    rt.input.help.suppressed = true;
    rt.input.help.shown_key.reset();
  }
  ptr.secondary_press = target_at(rt, x, y);
  rt.secondary_flags.titlebar = !ptr.secondary_press && bare_titlebar_at(rt, p);
}

void on_secondary_release(runtime::Runtime& rt, float x, float y) {
  input::PointerState& ptr = rt.input.pointer;
  const Point p{x, y};
  ptr.pos = p;
  ptr.inside = true;
  // Flags and target are taken out of the state here, so a second release without a press in
  // between finds neither.
  const PressFlags flags = std::exchange(rt.secondary_flags, PressFlags{});
  if (flags.titlebar && bare_titlebar_at(rt, p)) ptr.titlebar_request = input::TitlebarRequest::start_move;
  std::optional<std::string> target = std::exchange(ptr.secondary_press, std::nullopt);
  // The target is looked up again at the release point; equal key paths make the click, so the
  // pointer may move within the element.
  if (target && target_at(rt, x, y) == target) {
    const HitView v = input::hit_view(rt);
    const std::optional<std::uint32_t> node = input::hit::find_by_key(v, *target);
    const commit::FlatNode* n = node ? &v.nodes[*node] : nullptr;
    // A field with its own secondary handler fails this test and gets the handler's event instead
    // of the menu.
    if (n != nullptr && !has_secondary_handler(*n) && n->edit && keys::bound_field(*n)) {
      const Point local = input::hit::to_local(v, *node, p);
      input::trace(rt, "field menu " + *target);
      queue_at(rt, EventKind::field_menu, std::move(*target),
               {.x = local.x - n->insets.left, .y = local.y - n->insets.top}, p);
    } else {
      // If the key finds no node, the window point serves as the local one.
      const Point local = node ? input::hit::to_local(v, *node, p) : p;
      queue_at(rt, EventKind::secondary_press, std::move(*target), local, p);
    }
  }
  // Runs last, so the click is judged and queued before the pointer is taken to have left.
  leave_if_outside(rt);
}

}  // namespace kelp::secondary
