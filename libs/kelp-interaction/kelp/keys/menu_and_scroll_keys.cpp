// The last resorts of the key dispatch: the context-menu key opens the
// focused text field's context menu, or the focused element's secondary-press
// handler, at its bottom-left corner, and
// Home, End, PageUp and PageDown scroll the nearest scroll container.

#include <algorithm>
#include <string_view>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/el/visual.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/focusable.h"
#include "kelp/input/hit.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/view.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/keys/turn.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"
#include "kelp/input/links/links.h"

namespace kelp::keys {
namespace {

using el::NamedKey;

// The share of the container's height a page key moves, so about a tenth of the old view stays
// visible.
constexpr float kPageFraction = 0.9f;
// In points: a container with no more range than this is no scroll target, and an offset this
// close to the end counts as being there.
constexpr double kPinTolerance = 0.5;

// Accepts the context-menu key, with or without Shift, and Shift+F10; any other modifier rules out
// both.
bool is_context_menu_key(const el::KeyEvent& e) {
  if (e.logo || e.ctrl || e.alt || e.cmd) return false;
  const auto* f = std::get_if<el::FunctionKey>(&e.key);
  return is_named(e, NamedKey::ContextMenu) || (f != nullptr && f->number == 10 && e.shift);
}

// The node's bottom-left corner as drawn, else as laid out.
el::Point bottom_left(const window_state::WindowState& rt, std::uint32_t node) {
  const std::vector<el::Rect>& drawn = rt.input.painted.visual;
  // The drawn list may be shorter than the node list or hold an empty rectangle for this node. A
  // node drawn at x 10, y 20 with height 30 gives the point 10, 50.
  if (node < drawn.size() && (drawn[node].width > 0 || drawn[node].height > 0)) {
    return {.x = drawn[node].x, .y = drawn[node].y + drawn[node].height};
  }
  const commit::Rect& r = rt.nodes[node].rect;
  return {.x = r.x0, .y = r.y1};
}

std::optional<std::uint32_t> secondary_receiver(const window_state::WindowState& rt, std::uint32_t node) {
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    // A hidden or inert node ends the search, even if an ancestor above it has a handler.
    if (rt.nodes[*at].hidden || !input::inside_modal(rt, *at)) return std::nullopt;
    if (input::handlers_of(rt.nodes[*at]).on_secondary_press) return at;
  }
  return std::nullopt;
}

bool counts_in_stage(const window_state::WindowState& rt, std::uint32_t node) {
  // The limit applies only while the playground record is dispatching; then the node must be a
  // stage item or lie inside one.
  if (!rt.playground_live || !rt.playground_live->record.dispatching) return true;
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    const commit::OwnKey& k = rt.nodes[*at].key;
    if (k && commit::playground::is_stage_item_key(*k)) return true;
  }
  return false;
}

commit::scroll_requests::ContainerScroll* scroll_of(const window_state::WindowState& rt, std::uint32_t node) {
  const window_state::ScrollStateOf& states = rt.key_state.scroll_state;
  // Null when no lookup is installed, which callers take as nothing to scroll.
  return states ? states(rt.nodes[node].id) : nullptr;
}

bool is_scroll_target(const window_state::WindowState& rt, std::uint32_t node) {
  const commit::FlatNode& n = rt.nodes[node];
  const el::VisualRecord* v = n.visual_record();
  if (v == nullptr || !v->scrolls() || n.hidden || !input::inside_modal(rt, node)) return false;
  if (input::exit_mask::is_exiting(rt, node)) return false;
  const commit::scroll_requests::ContainerScroll* s = scroll_of(rt, node);
  return s != nullptr && s->y.max > kPinTolerance;
}

std::optional<std::uint32_t> target_from(const window_state::WindowState& rt, std::uint32_t node) {
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    // Unsuitable containers are passed over, so an inner list whose content fits gives way to a
    // scrollable one around it.
    if (is_scroll_target(rt, *at) && counts_in_stage(rt, *at)) return at;
  }
  return std::nullopt;
}

// The node of the focused key, or of the nearest shorter path that names one.
std::optional<std::uint32_t> focus_anchor(const window_state::WindowState& rt) {
  // Callers must make sure that focused_key is set. For "a/b/c" the search tries the full path,
  // then "a/b", then "a", and gives up when no slash is left.
  std::string_view path = *rt.focused_key;
  while (true) {
    if (const std::optional<std::uint32_t> n = commit::index_of_path(rt.nodes, path)) return n;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    path = path.substr(0, slash);
  }
}

// The topmost vertical scroll container drawn under the pointer, and from
// it the first scroll target up its ancestors; only the topmost one counts.
std::optional<std::uint32_t> under_pointer(const window_state::WindowState& rt) {
  const window_state::PointerState& ptr = rt.input.pointer;
  const auto& painted = rt.input.painted.index;
  if (!ptr.inside || painted.empty()) return std::nullopt;
  const input::HitView v = input::hit_view(rt);
  // Goes from the last node back, because later nodes are taken to lie on top.
  for (auto i = static_cast<std::uint32_t>(rt.nodes.size()); i-- > 0;) {
    const commit::FlatNode& n = rt.nodes[i];
    const el::VisualRecord* record = n.visual_record();
    if (record == nullptr || !record->scrolls_y() || n.hidden || !input::inside_modal(rt, i)) continue;
    if (input::exit_mask::is_exiting(rt, i) || !input::hit::node_contains(v, i, ptr.pos)) continue;
    const auto at = painted.find(n.id);
    // A container missing from the painted index does not count as the topmost one; the search
    // goes on beneath it.
    if (at == painted.end()) continue;
    return target_from(rt, at->second);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> scroll_container(const window_state::WindowState& rt) {
  if (rt.focused_key) {
    const std::optional<std::uint32_t> anchor = focus_anchor(rt);
    // A set focus decides alone: if it leads to no scroll target, neither the pointer nor the
    // first container is tried.
    return anchor ? target_from(rt, *anchor) : std::nullopt;
  }
  if (const std::optional<std::uint32_t> hovered = under_pointer(rt)) return hovered;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (is_scroll_target(rt, i) && counts_in_stage(rt, i)) return i;
  }
  return std::nullopt;
}

// With offset 100, height 200 and max 250, PageDown wants about 280 and stops at 250, while PageUp
// wants about -80 and stops at 0. The default case is End, as keyboard_scroll lets only four keys
// through. The clamp needs a max of at least 0, which is_scroll_target has already checked.
double scrolled_offset(const commit::scroll_requests::AxisScroll& y, NamedKey key, float height) {
  const double step = static_cast<double>(kPageFraction * height);
  switch (key) {
    case NamedKey::PageDown: return std::clamp(y.offset + step, 0.0, y.max);
    case NamedKey::PageUp: return std::clamp(y.offset - step, 0.0, y.max);
    case NamedKey::Home: return 0.0;
    default: return y.max;
  }
}

}  // namespace

namespace {

// The focused link of the node's text asks for its secondary action at the
// bottom-left corner of its first line.
bool focused_link_secondary(KeyTurn& t, std::uint32_t node) {
  const std::optional<std::uint32_t> link = t.rt.key_state.focus.focused_link;
  const commit::FlatNode& n = t.rt.nodes[node];
  // The focused link is kept apart from the node, so its index is checked against this text's
  // links before use.
  if (!link || !n.text || *link >= n.text->links.size() || !n.text->on_link_secondary) return false;
  const input::HitView v = input::hit_view(t.rt);
  const std::vector<input::links::LinkRect> lines = input::links::link_rects(v, node, input::links::node_rect(v, node));
  const auto first = std::find_if(lines.begin(), lines.end(), [&](const input::links::LinkRect& l) { return l.link == *link; });
  if (first == lines.end()) return false;
  return input::links::fire_on_link_secondary(t.rt, n.key_path, *link, t.tx, {.x = first->rect.x0, .y = first->rect.y1});
}

}  // namespace

// Tries the focused link first, then the text field's own menu, then the nearest secondary-press
// handler up the tree. Auto-repeats are refused, so holding the key does not open a menu again and
// again.
bool context_menu_key(KeyTurn& t) {
  if (t.repeat || !is_context_menu_key(t.event)) return false;
  const std::optional<std::uint32_t> node = t.focused();
  if (!node || !input::node_facts::takes_keys(t.rt.nodes[*node]) || !input::is_focusable(t.rt, *node)) return false;
  if (focused_link_secondary(t, *node)) return true;
  const el::Point point = bottom_left(t.rt, *node);
  // A text field without a handler of its own opens its context menu.
  if (input::node_facts::bound_field(t.rt.nodes[*node]) && !input::handlers_of(t.rt.nodes[*node]).on_secondary_press) {
    const window_state::FieldMenuOpen& open = t.rt.key_state.field_menu;
    // A field ends the search here: without an installed opener the answer is false and no
    // ancestor's handler is tried.
    return open && open(t.rt.nodes[*node].key_path, t.tx, point.x, point.y);
  }
  const std::optional<std::uint32_t> receiver = secondary_receiver(t.rt, *node);
  if (!receiver) return false;
  const commit::FlatNode& r = t.rt.nodes[*receiver];
  if (window::interaction_tracing(t.rt)) t.rt.interaction_log.push("secondary press " + r.key_path);
  const el::Point local = input::hit::to_local(input::hit_view(t.rt), *receiver, point);
  // The local copy keeps the handler alive for the length of the call. It is given the point both
  // in the receiver's own coordinates and in the window's.
  const el::PointsTxHandler handler = input::handlers_of(r).on_secondary_press;
  handler(t.rt.handler_states(), local, point, t.tx);
  return true;
}

bool keyboard_scroll(KeyTurn& t) {
  const auto* key = std::get_if<NamedKey>(&t.event.key);
  if (key == nullptr || t.event.cmd || t.event.alt || t.event.ctrl) return false;
  if (*key != NamedKey::Home && *key != NamedKey::End && *key != NamedKey::PageUp && *key != NamedKey::PageDown) {
    return false;
  }
  const std::optional<std::uint32_t> container = scroll_container(t.rt);
  // Either no container or no state for it gives null, and the key is left unhandled before any
  // hover or scroll state changes.
  commit::scroll_requests::ContainerScroll* s = container ? scroll_of(t.rt, *container) : nullptr;
  if (s == nullptr) return false;
  // The user acts while content moves: hover follows the pointer until the motion ends.
  window_state::HoverState& hover = t.rt.input.hover;
  // The override is switched on only while something is in motion, and one already set is left as
  // it is.
  if (!hover.motion_override && input::motion::any_active(t.rt)) hover.motion_override = true;
  hover.moving = false;
  if (t.rt.services.scroll) t.rt.services.scroll->clear_requests(t.rt);
  const commit::FlatNode& n = t.rt.nodes[*container];
  s->y.offset = scrolled_offset(s->y, *key, n.height());
  // The key jumps straight to its offset, so velocity, target and animation flag are cleared
  // together; a leftover one could carry the container on from the new position.
  s->y.velocity = 0.0f;
  s->y.target.reset();
  s->animating = false;
  s->moved_by_request = true;
  // Has to follow the new offset. With a max of 250, a StickToEnd container is pinned from 249.5
  // on, so End pins it and a PageUp that goes further back releases it.
  s->pinned = n.visual_record()->scroll_kind == el::ScrollKind::StickToEnd && s->y.offset >= s->y.max - kPinTolerance;
  if (window::interaction_tracing(t.rt)) t.rt.interaction_log.push("page " + el::debug_form(t.event.key));
  // The key counts as handled even when the container was already at its limit and the offset did
  // not change.
  return true;
}

}  // namespace kelp::keys
