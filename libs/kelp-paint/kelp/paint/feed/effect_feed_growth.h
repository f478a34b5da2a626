#pragma once
// Growing lists as painting reads them, from the following stacks the apply keeps: each
// stack is a list whose rows' extents follow their layout, and each row's follower is
// the row's growth track (its shown extent, speed and target, the ramp by which an
// expanding row pushes its own content up, and its trailing level: while the row lags
// behind its content, that much of its bottom stays revealed, fading). A streaming row
// aims below its laid-out extent, so its content is measured from the layout; a removed
// row that folds away closes with its content revealed.

#include <unordered_map>
#include <vector>

#include "kelp/commit/apply/motion/follow_stacks.h"
#include "kelp/commit/id_index.h"
#include "kelp/paint/build/growth_rows.h"

namespace kelp::paint::feed {

paint::build::GrowthList growth_list(commit::NodeId stack, const commit::apply::motion::FollowStackState& state);
paint::build::GrowthTrack growth_track(const runtime::scroll::ScrollFollower& follower, bool folding);

class GrowthFeed {
 public:
  // The apply's following stacks and row followers; none: no list grows.
  void read(const commit::apply::motion::FollowStacks* stacks, const commit::apply::motion::RowFollowers* followers) {
    stacks_ = stacks;
    followers_ = followers;
  }
  // The growing lists of this frame; none when the window has no following stack.
  const paint::build::GrowthWorld* gather(const commit::IdIndex& index_of,
                                          float scale);
  // The node's row track while it belongs to a growing list.
  const paint::build::GrowthTrack* track(commit::NodeId id) const;
  // Some row of a following stack still moves (after this frame's follower steps).
  bool moving() const;
  // The rows' followers; none: no list grows.
  const commit::apply::motion::RowFollowers* followers() const { return followers_; }

 private:
  const commit::apply::motion::FollowStacks* stacks_ = nullptr;
  const commit::apply::motion::RowFollowers* followers_ = nullptr;
  std::vector<paint::build::GrowthList> lists_;
  std::unordered_map<commit::NodeId, paint::build::GrowthTrack> tracks_;
  paint::build::GrowthWorld world_;
};

}  // namespace kelp::paint::feed
