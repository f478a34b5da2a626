/*
 * Turns the following stacks and row followers kept by the apply into the lists and tracks a paint
 * build reads. Each `gather` starts both over, and `track` answers from the last gathering, while
 * `moving` reads the stacks directly. The returned world points at the feed's own tracks and at
 * the caller's index, so the index must outlive its use and the next `gather` changes what it
 * shows.
 */
#include "kelp/paint/feed/effect_feed_growth.h"

#include "kelp/el/visual.h"

#include <algorithm>

namespace kelp::paint::feed {

paint::build::GrowthList growth_list(commit::NodeId stack, const commit::apply::motion::FollowStackState& state) {
  return {.node = stack,
          .rows = state.rows,
          .row_starts = {state.row_tops.begin(), state.row_tops.end()},
          .start = state.top_inset,
          .trailing = state.bottom_inset,
          .gap = state.gap};
}

paint::build::GrowthTrack growth_track(const runtime::scroll::ScrollFollower& f, bool folding) {
  return {.reserved = folding ? 1u : 0u,
          .push = f.ramp.has_value(),
          .push_offset = f.ramp ? f.ramp->intercept : 0.0f,
          .push_slope = f.ramp ? f.ramp->slope : 0.0f,
          .value = f.value,
          .velocity = f.velocity,
          .target = f.target,
          .reveal_floor = f.level,
          .fit_to_layout = f.streaming,
          .hold = f.growth_hold};
}

const paint::build::GrowthWorld* GrowthFeed::gather(const commit::IdIndex& index_of,
                                             float scale) {
  lists_.clear();
  tracks_.clear();
  // The tables are emptied before this return, so `track` finds no row of an earlier frame once
  // the stacks are gone.
  if (!stacks_ || stacks_->empty()) return nullptr;
  for (const auto& [id, state] : *stacks_) {
    lists_.push_back(growth_list(id, state));
    // Without followers a stack is still listed, only its rows have no tracks.
    if (!followers_) continue;
    for (const commit::NodeId row : state.rows) {
      const auto f = followers_->find(row);
      // The row's stack, not its follower, knows whether it folds, so the flag is looked up here.
      if (f != followers_->end()) tracks_.emplace(row, growth_track(f->second, state.fold_deadlines.contains(row)));
    }
  }
  world_ = {.lists = lists_, .tracks = &tracks_, .index_of = &index_of, .scale = scale};
  return &world_;
}

const paint::build::GrowthTrack* GrowthFeed::track(commit::NodeId id) const {
  const auto it = tracks_.find(id);
  return it == tracks_.end() ? nullptr : &it->second;
}

bool GrowthFeed::moving() const {
  return stacks_ && std::ranges::any_of(*stacks_, [](const auto& s) { return s.second.moving; });
}

}  // namespace kelp::paint::feed
