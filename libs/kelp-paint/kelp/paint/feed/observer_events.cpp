#include "kelp/paint/feed/observer_events.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_room.h"
#include "kelp/el/handlers.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/exit_mask.h"
#include "kelp/window_state/window_state.h"

namespace kelp::paint::feed {

namespace {

void push(window_state::WindowState& rt, runtime::EventKind kind, const commit::FlatNode& node, bool flag) {
  runtime::InputEvent e(kind, node.key_path);
  e.flag = flag ? 1 : 0;
  rt.events.push(std::move(e));
}

// Leaving elements are drawn but watch nothing.
bool watches(const window_state::WindowState& rt, std::uint32_t i) { return !input::exit_mask::is_exiting(rt, i); }

}  // namespace

bool ObserverEvents::queue(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn,
                           const commit::ScrollStates* scrolls) {
  if (scrolls) {
    queue_scroll_edges(rt, *scrolls);
  } else {
    edges_.clear();
  }
  return queue_visibility(rt, drawn);
}

void ObserverEvents::queue_scroll_edges(window_state::WindowState& rt, const commit::ScrollStates& scrolls) {
  std::unordered_map<commit::NodeId, pass::EdgeState> seen;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& node = rt.nodes[i];
    const el::Handlers& h = input::handlers_of(node);
    if (!h.on_at_end && !h.on_far_from_end) continue;
    const auto state = scrolls.find(node.id);
    if (state == scrolls.end() || !watches(rt, i)) continue;
    pass::EdgeState edges = edges_.contains(node.id) ? edges_.at(node.id) : pass::EdgeState{};
    // The room of this paint's layout: the state learns it only at the next scroll
    // step, so the first paint would report an end that is not there.
    const double max = std::max(static_cast<double>(commit::scroll_room(rt.nodes, i).y), 0.0);
    const double offset = std::min(state->second.y.offset, max);
    if (h.on_at_end) {
      if (const std::optional<bool> at_end = pass::scroll_end_event(edges, offset, max)) {
        push(rt, runtime::EventKind::scroll_end, node, *at_end);
      }
    }
    if (h.on_far_from_end) {
      const std::optional<bool> far = pass::scroll_remaining_event(edges, offset, max, std::nullopt,
                                                                   h.on_far_from_end->threshold, node.height());
      if (far) push(rt, runtime::EventKind::scroll_remaining, node, *far);
    }
    seen.emplace(node.id, edges);
  }
  edges_ = std::move(seen);
}

bool ObserverEvents::queue_visibility(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn) {
  std::unordered_map<commit::NodeId, bool> seen;
  bool queued = false;
  const pass::VisibleArea area{.width = rt.viewport[0], .height = rt.viewport[1]};
  for (std::uint32_t i = 0; i < rt.nodes.size() && i < drawn.size(); ++i) {
    const commit::FlatNode& node = rt.nodes[i];
    if (!input::handlers_of(node).on_visible || !watches(rt, i)) continue;
    const build::DrawnRect& r = drawn[i];
    const bool visible = pass::is_visible({.x = r.x, .y = r.y, .width = r.w, .height = r.h}, area);
    const auto before = visible_.find(node.id);
    if (before == visible_.end() ? visible : before->second != visible) {
      push(rt, runtime::EventKind::visibility, node, visible);
      queued = true;
    }
    seen.emplace(node.id, visible);
  }
  visible_ = std::move(seen);
  return queued;
}

}  // namespace kelp::paint::feed
