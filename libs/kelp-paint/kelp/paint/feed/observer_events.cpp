#include "kelp/paint/feed/observer_events.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_room.h"
#include "kelp/el/handlers.h"
#include "kelp/el/motion_prop.h"
#include "kelp/input/exit_mask.h"
#include "kelp/text/paint/box_fill.h"
#include "kelp/window_state/window_state.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::feed {

namespace {

void push(window_state::WindowState& rt, runtime::EventKind kind, const commit::FlatNode& node, bool flag) {
  runtime::InputEvent e(kind, node.key_path);
  e.flag = flag ? 1 : 0;
  rt.events.push(std::move(e));
}

// Leaving elements are drawn but watch nothing.
bool watches(const window_state::WindowState& rt, std::uint32_t i) { return !input::exit_mask::is_exiting(rt, i); }

// The node's own handlers; none for a node without any, which watches nothing.
const el::Handlers* own_handlers(const commit::FlatNode& node) { return node.handlers.get(); }

}  // namespace

void ObserverEvents::find_watchers(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> watchers) {
  watchers_.assign(watchers.begin(), watchers.end());
  watched_list_ = nodes.data();
  watched_count_ = nodes.size();
}

template <class Visit>
void ObserverEvents::each_watcher(std::span<const commit::FlatNode> nodes, const Visit& visit) const {
  if (nodes.data() == watched_list_ && nodes.size() == watched_count_) {
    for (const std::uint32_t i : watchers_) visit(i);
    return;
  }
  for (std::uint32_t i = 0; i < nodes.size(); ++i) visit(i);
}

void ObserverEvents::queue_scroll_edges(window_state::WindowState& rt, commit::ScrollStates* states) {
  if (!states) {
    edges_.clear();
    reported_.clear();
    return;
  }
  commit::ScrollStates& scrolls = *states;
  std::unordered_map<commit::NodeId, pass::EdgeState> seen;
  each_watcher(rt.nodes, [&](std::uint32_t i) {
    const commit::FlatNode& node = rt.nodes[i];
    const el::Handlers* own = own_handlers(node);
    if (!own || (!own->on_at_end && !own->on_far_from_end)) return;
    const el::Handlers& h = *own;
    const auto state = scrolls.find(node.id);
    if (state == scrolls.end() || !watches(rt, i)) return;
    const auto before = edges_.find(node.id);
    pass::EdgeState edges = before != edges_.end() ? before->second : pass::EdgeState{};
    // The room of this paint's layout: the state learns it only at the next scroll
    // step, so the first paint would report an end that is not there. Children on
    // their way out no longer widen it.
    const double max = std::max(static_cast<double>(commit::scroll_room(rt.nodes, i, rt.motion.get()).y), 0.0);
    const double offset = std::min(state->second.y.offset, max);
    if (h.on_at_end) {
      if (const std::optional<bool> at_end = pass::scroll_end_event(edges, offset, max)) {
        push(rt, runtime::EventKind::scroll_end, node, *at_end);
      }
    }
    if (h.on_far_from_end) {
      const std::optional<bool> far =
          pass::scroll_remaining_event(edges, offset, max, std::nullopt, h.on_far_from_end->threshold, node.height());
      if (far) push(rt, runtime::EventKind::scroll_remaining, node, *far);
    }
    seen.emplace(node.id, edges);
  });
  edges_ = std::move(seen);
  report_scrolls(rt, scrolls);
}

namespace {

bool same_metrics(const el::ScrollMetrics& a, const el::ScrollMetrics& b) {
  return a.offset_x == b.offset_x && a.offset_y == b.offset_y && a.max_x == b.max_x && a.max_y == b.max_y &&
         a.viewport_width == b.viewport_width && a.viewport_height == b.viewport_height &&
         a.shown_width == b.shown_width && a.shown_height == b.shown_height;
}

el::ScrollMetrics metrics_of(const window_state::WindowState& rt, std::uint32_t i, const commit::ScrollState& s) {
  const commit::FlatNode& node = rt.nodes[i];
  const auto room = commit::scroll_room(rt.nodes, i, rt.motion.get());
  return {.offset_x = static_cast<float>(s.x.offset),
          .offset_y = static_cast<float>(s.y.offset),
          .max_x = std::max(static_cast<float>(room.x), 0.0f),
          .max_y = std::max(static_cast<float>(room.y), 0.0f),
          .viewport_width = node.width(),
          .viewport_height = node.height(),
          .shown_width = node.width(),
          .shown_height = node.height()};
}

}  // namespace

// An offset that moved by more than 0.01 while something moved the container since the
// last report (its steps saw it move, or a request moved it since the last step) counts
// as scrolled; moved by a request rather than by the user, it moved instantly. An
// offset that only follows its range (an end that moves under a pinned log, a range that
// shrinks) did not scroll. Every report spends the container's moved mark.
void ObserverEvents::report_scrolls(window_state::WindowState& rt, commit::ScrollStates& scrolls) {
  std::unordered_map<commit::NodeId, el::ScrollMetrics> seen;
  std::vector<std::pair<el::ScrollObserver, el::ScrollReport>> calls;
  each_watcher(rt.nodes, [&](std::uint32_t i) {
    const commit::FlatNode& node = rt.nodes[i];
    const el::Handlers* own = own_handlers(node);
    if (!own || !own->on_scroll) return;
    const el::ScrollObserver& observer = own->on_scroll;
    const auto state = scrolls.find(node.id);
    if (state == scrolls.end() || !watches(rt, i)) return;
    const bool moved = std::exchange(state->second.moved, false);
    const el::ScrollMetrics m = metrics_of(rt, i, state->second);
    seen.emplace(node.id, m);
    const auto before = reported_.find(node.id);
    if (before != reported_.end() && same_metrics(before->second, m)) return;
    constexpr float kScrolledBy = 0.01f;
    const bool scrolled = (moved || state->second.moved_by_request) && before != reported_.end() &&
                          (std::fabs(before->second.offset_x - m.offset_x) > kScrolledBy ||
                           std::fabs(before->second.offset_y - m.offset_y) > kScrolledBy);
    calls.emplace_back(observer, el::ScrollReport{.metrics = m,
                                                  .scrolled = scrolled,
                                                  .instant = scrolled && state->second.moved_by_request,
                                                  .time = rt.clock});
  });
  reported_ = std::move(seen);
  // Called once the walk is done: an observer may hold the last reference to code it runs.
  for (const auto& [observer, report] : calls) observer(report);
}

namespace {

// Moving on its own: drawn elsewhere in the next frames, so not yet where it rests.
bool still_moving(const kelp_motion::Store& store, commit::NodeId id) {
  constexpr std::array<kelp_motion::PropId, 6> kPlaced{kelp_motion::prop::Frame,
                                                       kelp_motion::prop::Travel,
                                                       kelp_motion::prop::Scale,
                                                       el::prop_id(el::MotionProp::press_scale),
                                                       el::prop_id(el::MotionProp::element_scale),
                                                       kelp_motion::prop::Rotation};
  return store.any_running(id, kPlaced);
}

// A row whose extent still chases its layout.
bool follower_moves(const runtime::scroll::ScrollFollower& f) {
  return std::fabs(f.value - f.target) > 1.0f / 128.0f || std::fabs(f.velocity) > 0.5f;
}

// A container still scrolling, or whose end gap still closes, draws its content elsewhere next frame.
bool scroll_moves(const commit::ScrollState& s) { return s.moving || s.gap.active || s.gap.value() > 0.01f; }

bool at_rest(const window_state::WindowState& rt, const commit::FlatNode& node, const RestFacts& rest) {
  if (rt.motion && still_moving(rt.motion->store, node.id)) return false;
  if (rest.followers) {
    const auto f = rest.followers->find(node.id);
    if (f != rest.followers->end() && follower_moves(f->second)) return false;
  }
  if (rest.scrolls) {
    const auto s = rest.scrolls->find(node.id);
    if (s != rest.scrolls->end() && scroll_moves(s->second)) return false;
  }
  return true;
}

// A place told before, as the fade-change rule reads it: absent, or its four values.
text::paint::OptionalQuad told_place(const build::DrawnRect* r) {
  if (r == nullptr) return {};
  return {.present = 1, .values = {r->x, r->y, r->w, r->h}};
}

}  // namespace

// Told only while the layout reads are quiet: until then the runtime's own layout
// changes tell these elements where they are. Elements still moving, or carried by a
// text in flight, are told once they rest.
bool ObserverEvents::queue_drawn_places(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn,
                                        const RestFacts& rest) {
  std::unordered_map<commit::NodeId, build::DrawnRect> seen;
  bool queued = false;
  each_watcher(rt.nodes, [&](std::uint32_t i) {
    if (i >= drawn.size()) return;
    const commit::FlatNode& node = rt.nodes[i];
    const el::Handlers* own = own_handlers(node);
    if (!own || !own->on_drawn_layout_tx || !watches(rt, i)) return;
    if (rest.flights && rest.flights->involves(node.key_path, node.key)) return;
    if (!at_rest(rt, node, rest)) return;
    const build::DrawnRect& r = drawn[i];
    const auto before = places_.find(node.id);
    // Told again only when it is new or moved by more than half a point.
    const build::DrawnRect* told = before == places_.end() ? nullptr : &before->second;
    if (rest.quiet && text::paint::fade_changed(told_place(told), told_place(&r))) {
      runtime::InputEvent e(runtime::EventKind::flagged, node.key_path);
      e.point = {r.x, r.y};
      e.local = {r.w, r.h};
      rt.events.push(std::move(e));
      queued = true;
    }
    seen.emplace(node.id, r);
  });
  places_ = std::move(seen);
  return queued;
}

bool ObserverEvents::queue_visibility(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn) {
  std::unordered_map<commit::NodeId, bool> seen;
  bool queued = false;
  const pass::VisibleArea area{.width = rt.viewport[0], .height = rt.viewport[1]};
  each_watcher(rt.nodes, [&](std::uint32_t i) {
    if (i >= drawn.size()) return;
    const commit::FlatNode& node = rt.nodes[i];
    const el::Handlers* own = own_handlers(node);
    if (!own || !own->on_visible || !watches(rt, i)) return;
    const build::DrawnRect& r = drawn[i];
    const bool visible = pass::is_visible({.x = r.x, .y = r.y, .width = r.w, .height = r.h}, area);
    const auto before = visible_.find(node.id);
    if (before == visible_.end() ? visible : before->second != visible) {
      push(rt, runtime::EventKind::visibility, node, visible);
      queued = true;
    }
    seen.emplace(node.id, visible);
  });
  visible_ = std::move(seen);
  watched_list_ = nullptr;  // the last step of the paint: the next paint finds its own
  return queued;
}

}  // namespace kelp::paint::feed
