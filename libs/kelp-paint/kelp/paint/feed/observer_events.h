#pragma once
// What a paint tells the elements that watch their scroll edges, their drawn place
// and their own visibility. Each is told only of a change since its last report,
// through an event queued for the next input pass; the first paint that sees a
// watcher reports its scroll edges, and its visibility when it is visible. Scroll
// observers, which read no application state, are called by the paint itself
// with the viewport's metrics whenever they differ from the last report.
//
// The paint queues them in this order: scroll edges, then the visible rows of virtual
// lists and the layout changes the runtime collects, then drawn places, then
// visibility; the input pass hears them so.

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/view_cx.h"
#include "kelp/el/handlers.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp/paint/feed/text_flights.h"
#include "kelp/paint/pass/observers.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::paint::feed {

// What tells whether an element watching its drawn place has come to rest.
struct RestFacts {
  const commit::ScrollStates* scrolls = nullptr;
  const commit::apply::motion::RowFollowers* followers = nullptr;
  const TextFlights* flights = nullptr;
  // The layout reads have gone quiet (the runtime no longer tells layout changes).
  bool quiet = false;
};

class ObserverEvents {
 public:
  // Takes the positions of the nodes of this paint that watch anything below (those with
  // handlers, ascending), so that each step visits those alone; called before the steps,
  // while the nodes stay as painted.
  void find_watchers(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> watchers);
  // Calls the scroll observers whose metrics changed and queues the scroll-end and
  // scroll-remaining events of this paint; none: no container scrolls.
  void queue_scroll_edges(window_state::WindowState& rt, commit::ScrollStates* scrolls);
  // While the layout reads are quiet, an element with `on_drawn_layout_tx` that has
  // come to rest is told where this paint drew it (`drawn`, by node) when that is more
  // than 0.5 from the last place remembered; true when such an event was queued.
  bool queue_drawn_places(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn,
                          const RestFacts& rest);
  // Queues the visibility events of the paint that drew the nodes at `drawn`; true
  // when one was queued.
  bool queue_visibility(window_state::WindowState& rt, std::span<const build::DrawnRect> drawn);

 private:
  void report_scrolls(window_state::WindowState& rt, commit::ScrollStates& scrolls);
  // The watchers among `nodes`: every node, when they were not found for this list.
  template <class Visit>
  void each_watcher(std::span<const commit::FlatNode> nodes, const Visit& visit) const;

  // The positions of the nodes with handlers, in list order, and the list they were found in.
  std::vector<std::uint32_t> watchers_;
  const commit::FlatNode* watched_list_ = nullptr;
  std::size_t watched_count_ = 0;

  // The last reported edges and visibility, of the watchers the last paint saw.
  std::unordered_map<commit::NodeId, pass::EdgeState> edges_;
  std::unordered_map<commit::NodeId, bool> visible_;
  std::unordered_map<commit::NodeId, el::ScrollMetrics> reported_;
  // The drawn places remembered for the resting watchers of the last paint.
  std::unordered_map<commit::NodeId, build::DrawnRect> places_;
};

}  // namespace kelp::paint::feed
