#pragma once
// What a paint tells the elements that watch their scroll edges and their own
// visibility. Each is told only of a change since its last report, through an
// event queued for the next input pass; the first paint that sees a watcher
// reports its scroll edges, and its visibility when it is visible. Scroll
// observers, which read no application state, are called by the paint itself
// with the viewport's metrics whenever they differ from the last report.

#include <span>
#include <unordered_map>

#include "kelp/commit/view_cx.h"
#include "kelp/el/handlers.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/pass/observers.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

class ObserverEvents {
 public:
  // Queues the scroll-end, scroll-remaining and visibility events of the paint
  // that drew the nodes at `drawn`; true when a visibility event was queued.
  bool queue(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn,
             const commit::ScrollStates* scrolls);

 private:
  void queue_scroll_edges(window_state::WindowState& rt, const commit::ScrollStates& scrolls);
  void report_scrolls(window_state::WindowState& rt, const commit::ScrollStates& scrolls);
  bool queue_visibility(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn);

  // The last reported edges and visibility, of the watchers the last paint saw.
  std::unordered_map<commit::NodeId, pass::EdgeState> edges_;
  std::unordered_map<commit::NodeId, bool> visible_;
  std::unordered_map<commit::NodeId, el::ScrollMetrics> reported_;
};

}  // namespace kelp::paint::feed
