/*
 * Turns files dragged over the window into queued events, and those events into calls on element
 * handlers. The host functions update the drag state in rt.input.drop and push an event; route
 * later takes that event and runs the handlers with a transaction. Two records of the target are
 * kept apart: current is the one last resolved for the drag, hover is the one whose handlers were
 * last told. Targets come from the last painted regions and then up the parent links, with the
 * content root as fallback. Because handlers run later than the host calls, the target is resolved
 * again at dispatch.
 */
#include "kelp/input/drop/drop.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/input/text_target.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::drop {
namespace {

using runtime::EventKind;
using runtime::InputEvent;

// The far edges are outside: in a viewport 800 wide, x = 799.5 is in and x = 800 is not.
bool in_viewport(const window_state::WindowState& rt, el::Point p) {
  return 0 <= p.x && p.x < rt.viewport[0] && 0 <= p.y && p.y < rt.viewport[1];
}

// Without painted layers the rectangle is half-open, so two boxes that meet at x = 20 never both
// contain a point there. With layers the keyed test decides instead.
bool rect_contains(const HitView& v, commit::NodeId id, const Rect& r, el::Point p) {
  if (!v.painted->layers.empty()) return hit::keyed_rect_contains(v, id, r, p);
  return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1;
}

// A painted region names its node by id, and the index it maps to may lie past the node list, so
// both the lookup and the bound are checked before the eligibility test.
std::optional<std::uint32_t> eligible_node(const HitView& v, commit::NodeId id) {
  const auto it = v.painted->index.find(id);
  if (it == v.painted->index.end() || it->second >= v.nodes.size()) return std::nullopt;
  if (!hit::eligible(v, it->second)) return std::nullopt;
  return it->second;
}

// The node under the point: the topmost hit region, unless a drop zone was painted above it.
std::optional<std::uint32_t> start_node(const HitView& v, el::Point p) {
  const auto& hits = v.painted->hit_regions;
  std::optional<std::uint32_t> node;
  std::size_t hit_pos = 0;
  // Later entries lie on top, so the search runs backwards. A region whose node is not eligible is
  // passed over and the next one below it gets its chance.
  for (std::size_t i = hits.size(); i-- > 0;) {
    if (!rect_contains(v, hits[i].id, hits[i].rect, p)) continue;
    if (const std::optional<std::uint32_t> n = eligible_node(v, hits[i].id)) {
      node = n;
      hit_pos = i;
      break;
    }
  }
  const auto& zones = v.painted->drop_zones;
  for (std::size_t i = zones.size(); i-- > 0;) {
    if (!rect_contains(v, zones[i].id, zones[i].rect, p)) continue;
    const std::optional<std::uint32_t> n = eligible_node(v, zones[i].id);
    if (!n) continue;
    // hit_count is compared with the position of the hit found above: with the hit at position 2,
    // a zone with count 3 lies above it and wins, while one with count 2 loses. Without a hit the
    // zone wins whatever its count. The search ends at the topmost eligible zone either way.
    if (!node || zones[i].hit_count > hit_pos) node = n;
    break;
  }
  return node;
}

std::optional<el::Point> local_point(const window_state::WindowState& rt, std::string_view key, std::optional<el::Point> p) {
  if (!p) return std::nullopt;
  const HitView v = hit_view(rt);
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    // An exiting node can carry the same key as its live replacement, so exiting ones are skipped
    // and the search goes on.
    if (rt.nodes[i].key_path != key || (v.is_exiting && v.is_exiting(i))) continue;
    return hit::to_local(v, i, *p);
  }
  return std::nullopt;
}

// Stores the pair of local and window point, or clears the position when either is missing, so a
// handler never sees half a position.
void set_position(runtime::Tx& tx, std::optional<el::Point> local, std::optional<el::Point> p) {
  tx.input.drop_position = local && p ? std::optional(std::pair{*local, *p}) : std::nullopt;
}

const el::DropHandlers* drops_of(const commit::FlatNode& n) { return handlers_of(n).drops.get(); }

el::BoolTxHandler hover_handler_of(const window_state::WindowState& rt, std::string_view key, bool accepted) {
  const commit::FlatNode* n = live_node(rt, key);
  const el::DropHandlers* d = n != nullptr ? drops_of(*n) : nullptr;
  if (d == nullptr) return {};
  return accepted ? d->on_drop_hover : d->on_drop_rejected_hover;
}

// Returns whether a handler ran. The handler of the live node is preferred; the one stored in the
// entry is the fallback, so an element that has left the tree can still hear that its hover ended.
// The entry is taken by value and stays intact if the call changes the hover state.
bool tell_hover(window_state::WindowState& rt, window_state::DropHover entry, bool entering, std::optional<el::Point> p, runtime::Tx& tx) {
  el::BoolTxHandler handler = hover_handler_of(rt, entry.key, entry.accepted);
  if (!handler) handler = std::move(entry.handler);
  if (!handler) return false;
  trace(rt, std::string(entry.accepted ? "drop-hover" : "drop-rejected-hover") + ":" + (entering ? "true" : "false") +
                ":" + entry.key);
  // A hover that ends carries no position, even when the point is known.
  set_position(tx, entering ? local_point(rt, entry.key, p) : std::nullopt, p);
  handler(rt.handler_states(), entering, tx);
  tx.input.drop_position.reset();
  return true;
}

InputEvent drop_event(DropKind kind, Paths paths, std::optional<el::Point> p) {
  InputEvent e(EventKind::file_drop);
  e.sub_kind = static_cast<std::uint8_t>(kind);
  // Move and leave events carry no payload: route reads the paths and point of a move from the
  // drag state instead.
  if (kind == DropKind::hover || kind == DropKind::drop) e.payload = std::make_unique<DropPayload>(std::move(paths), p);
  return e;
}

// Leaves hover alone on purpose: update_hover still needs it to tell the element that its hover
// ended.
void clear_drag(window_state::DropState& d) {
  d.active = false;
  d.paths.clear();
  d.current.reset();
  d.last_point.reset();
}

bool deliver(window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p, runtime::Tx& tx) {
  // The target is resolved before the hover ends, because ending it runs handlers. The hover is
  // ended even when nothing takes the drop.
  std::optional<DropTarget> t = target_at(rt, paths, p);
  const bool ended = update_hover(rt, std::nullopt, p, tx);
  if (!t) return ended;
  const commit::FlatNode& n = rt.nodes[t->node];
  const el::DropHandlers handlers = *drops_of(n);  // counted references for the calls
  set_position(tx, local_point(rt, n.key_path, p), p);
  bool result = ended;
  // A mixed drop can run both handlers: of three files with two accepted, on_drop_files gets the
  // two and then on_drop_rejected gets the third.
  if (!t->accepted.empty() && handlers.on_drop_files) {
    trace(rt, "drop-files:" + std::to_string(t->accepted.size()) + ":" + n.key_path);
    handlers.on_drop_files(rt.handler_states(), t->accepted, tx);
    result = true;
  }
  if (!t->rejected.empty() && handlers.on_drop_rejected) {
    trace(rt, "drop-rejected:" + std::to_string(t->rejected.size()) + ":" + rt.nodes[t->node].key_path);
    handlers.on_drop_rejected(rt.handler_states(), t->rejected, tx);
    result = true;
  }
  tx.input.drop_position.reset();
  return result;
}

}  // namespace

// Without on_drop_files everything is rejected, whatever the filter says; with it but without a
// filter everything is accepted. The order of the paths is kept within both lists.
std::pair<Paths, Paths> split_paths(const el::DropHandlers& h, const Paths& paths) {
  if (!h.on_drop_files) return {{}, paths};
  if (!h.accepts_file) return {paths, {}};
  Paths accepted, rejected;
  for (const std::string& path : paths) (h.accepts_file(path) ? accepted : rejected).push_back(path);
  return {std::move(accepted), std::move(rejected)};
}

std::optional<DropTarget> target_of_node(const window_state::WindowState& rt, std::uint32_t node, const Paths& paths) {
  if (paths.empty() || node >= rt.nodes.size()) return std::nullopt;
  const HitView v = hit_view(rt);
  if (!hit::eligible(v, node)) return std::nullopt;
  const el::DropHandlers* d = drops_of(rt.nodes[node]);
  if (d == nullptr) return std::nullopt;
  auto [accepted, rejected] = split_paths(*d, paths);
  // A node that accepts nothing is still a target if it has a handler for refusals. Otherwise it
  // yields none and resolve_target goes on to its parent: a text file over an image-only zone
  // without such a handler can land on an outer zone.
  const bool refuses_knowingly = !rejected.empty() && (d->on_drop_rejected || d->on_drop_rejected_hover);
  if (accepted.empty() && !refuses_knowingly) return std::nullopt;
  return DropTarget{.accepted = std::move(accepted), .rejected = std::move(rejected), .node = node};
}

std::optional<DropTarget> resolve_target(const window_state::WindowState& rt, std::optional<std::uint32_t> start,
                                         std::optional<std::uint32_t> fallback, const Paths& paths) {
  for (std::optional<std::uint32_t> a = start; a; a = rt.nodes[*a].parent)
    if (std::optional<DropTarget> t = target_of_node(rt, *a, paths)) return t;
  // Reached when the chain from start has no target, or when there is no start at all.
  if (fallback) return target_of_node(rt, *fallback, paths);
  return std::nullopt;
}

std::optional<DropTarget> target_at(const window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p) {
  // A point outside the viewport rules out the content root too, while an unknown point leaves the
  // content root as the sole candidate.
  if (p && !in_viewport(rt, *p)) return std::nullopt;
  const std::optional<std::uint32_t> start = p ? start_node(hit_view(rt), *p) : std::nullopt;
  return resolve_target(rt, start, content_root(rt), paths);
}

std::optional<window_state::DropTargetKey> target_key(const window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p) {
  const std::optional<DropTarget> t = target_at(rt, paths, p);
  if (!t) return std::nullopt;
  // One accepted path is enough for accepted to be true, even if the others are refused.
  return window_state::DropTargetKey{.key = rt.nodes[t->node].key_path, .accepted = !t->accepted.empty()};
}

void hover_enter(window_state::WindowState& rt, Paths paths, std::optional<el::Point> p) {
  window_state::DropState& d = rt.input.drop;
  d.active = true;
  d.last_point = p;
  d.move_queued = false;
  d.current = target_key(rt, paths, p);
  // The target is computed and the list copied before the paths move into the event below.
  d.paths = paths;
  rt.events.push(drop_event(DropKind::hover, std::move(paths), p));
}

// Returns whether an event was queued. A changed target queues a hover event; movement over the
// same accepting target queues at most one move event until dispatch clears move_queued.
bool hover_move(window_state::WindowState& rt, std::optional<el::Point> p) {
  window_state::DropState& d = rt.input.drop;
  if (!d.active) return false;
  const std::optional<el::Point> before = std::exchange(d.last_point, p);
  // Gaining or losing the point counts as movement, as does a changed coordinate.
  const bool moved = before.has_value() != p.has_value() || (p && !(*before == *p));
  std::optional<window_state::DropTargetKey> t = target_key(rt, d.paths, p);
  if (!t && !d.current) return false;
  if (t && d.current && *t == *d.current) {
    if (!t->accepted || !moved || d.move_queued) return false;
    const commit::FlatNode* n = live_node(rt, t->key);
    const el::DropHandlers* h = n != nullptr ? drops_of(*n) : nullptr;
    if (h == nullptr || !h->on_drop_move) return false;
    d.move_queued = true;
    // The event holds no point. If the pointer moves three times before dispatch, one event is
    // queued and it reports the latest last_point.
    rt.events.push(drop_event(DropKind::move, {}, std::nullopt));
    return true;
  }
  d.current = std::move(t);
  rt.events.push(drop_event(DropKind::hover, d.paths, p));
  return true;
}

void drop_files(window_state::WindowState& rt, Paths paths, std::optional<el::Point> p) {
  // Ending the drag first makes a move event still in the queue do nothing, since route checks
  // active. The hover itself ends in deliver.
  clear_drag(rt.input.drop);
  rt.events.push(drop_event(DropKind::drop, std::move(paths), p));
}

bool hover_clear(window_state::WindowState& rt) {
  window_state::DropState& d = rt.input.drop;
  if (!d.active) return false;
  clear_drag(d);
  rt.events.push(drop_event(DropKind::leave, {}, std::nullopt));
  return true;
}

// Moves the hover from the recorded target to next and returns whether a handler ran. The same key
// with a different accepted flag counts as a change, so the old kind of hover gets false and the
// new kind gets true.
bool update_hover(window_state::WindowState& rt, std::optional<window_state::DropTargetKey> next, std::optional<el::Point> p,
                  runtime::Tx& tx) {
  window_state::DropState& d = rt.input.drop;
  if (!d.hover && !next) return false;
  if (d.hover && next && d.hover->key == next->key && d.hover->accepted == next->accepted) return false;
  // The state is switched before any handler runs, and the old element hears false before the new
  // one hears true.
  std::optional<window_state::DropHover> leaving = std::exchange(d.hover, std::nullopt);
  if (next) {
    el::BoolTxHandler h = hover_handler_of(rt, next->key, next->accepted);
    d.hover = window_state::DropHover{.key = next->key, .accepted = next->accepted, .handler = std::move(h)};
  }
  bool ran = false;
  if (leaving) ran |= tell_hover(rt, std::move(*leaving), false, p, tx);
  if (d.hover) ran |= tell_hover(rt, *d.hover, true, p, tx);
  return ran;
}

bool move_trace(window_state::WindowState& rt, const Paths& paths, std::optional<el::Point> p, runtime::Tx& tx) {
  std::optional<window_state::DropTargetKey> t = target_key(rt, paths, p);
  // The tree may have changed since the event was queued, so the fresh target replaces current and
  // the next hover_move compares against it. After a drop or leave the drag is inactive and
  // current must stay empty.
  if (rt.input.drop.active) rt.input.drop.current = t;
  const bool r = update_hover(rt, t, p, tx);
  if (!t || !t->accepted || !p) return r;
  const commit::FlatNode* n = live_node(rt, t->key);
  const el::DropHandlers* h = n != nullptr ? drops_of(*n) : nullptr;
  const std::optional<el::Point> local = local_point(rt, t->key, p);
  if (h == nullptr || !h->on_drop_move || !local) return r;
  // Copied so that the handler outlives any change its own call makes to the node.
  const auto handler = h->on_drop_move;
  trace(rt, "drop-move:" + t->key);
  set_position(tx, local, p);
  handler(rt.handler_states(), *local, *p, tx);
  tx.input.drop_position.reset();
  return true;
}

bool route(window_state::WindowState& rt, InputEvent& e, runtime::Tx& tx) {
  auto* payload = dynamic_cast<DropPayload*>(e.payload.get());
  const Paths none;
  const Paths& paths = payload != nullptr ? payload->paths : none;
  const std::optional<el::Point> p = payload != nullptr ? payload->point : std::nullopt;
  switch (static_cast<DropKind>(e.sub_kind)) {
    case DropKind::hover: return move_trace(rt, paths, p, tx);
    case DropKind::move: {
      window_state::DropState& d = rt.input.drop;
      // Cleared even when the drag has ended, so a later movement can queue its own event.
      d.move_queued = false;
      if (!d.active) return false;
      // A copy, because the handlers run while this list is in use and the drag state may change
      // under them.
      const Paths stored = d.paths;
      return move_trace(rt, stored, d.last_point, tx);
    }
    case DropKind::drop: return deliver(rt, paths, p, tx);
    case DropKind::leave: break;
  }
  // Leave, and any unknown sub-kind, ends the hover without a position.
  return update_hover(rt, std::nullopt, std::nullopt, tx);
}

}  // namespace kelp::input::drop
