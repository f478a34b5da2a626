#pragma once
// Following stacks on commit: a stack that follows its rows keeps, per row, an
// animated extent (a scroll follower: shown extent chasing the layout extent
// in the per-frame follower steps). New rows grow in from nothing, removed
// rows stay in the row list, folding, until their fold deadline, rows that
// change size follow it, and a width change opens a window in which extents
// are only remembered. Quiet, new or resetting stacks land every extent at once.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/runtime/motion/follow_step.h"

namespace kelp::commit::apply::motion {

struct FollowStackState {
  std::vector<NodeId> rows;  // the rows in their new order, with folding removed rows
  std::unordered_map<NodeId, double> fold_deadlines;
  std::unordered_map<NodeId, float> row_tops;
  std::unordered_map<NodeId, float> held_extents;
  double hold_start = 0, hold_end = 0;  // the width-change hold window; both 0 without one
  float window_width = 0, window_height = 0;
  float top_inset = 0, bottom_inset = 0;
  float gap = 0;
  float width = 0;
  bool growing = false;  // some row grows, or extents are held
  bool moving = false;   // some row grows, is held, or its follower is not at rest
};

using FollowStacks = std::unordered_map<NodeId, FollowStackState>;
using RowFollowers = std::unordered_map<NodeId, runtime::scroll::ScrollFollower>;

// How long a removed row stays before it folds away.
inline constexpr double kFoldDelay = 0.15;

bool at_rest(const runtime::scroll::ScrollFollower& f);

// The stack's row list after a commit: the new rows in their new order, with
// each removed row that still shows (and may fold) after the rows met before
// it in the previous order. Removed rows that do not stay lose their follower
// and deadline; a staying row keeps an earlier deadline.
std::vector<NodeId> merge_rows(const std::vector<NodeId>& previous, const std::vector<NodeId>& now, bool forget,
                               double t, FollowStackState& stack, RowFollowers& followers);

struct FollowInputs {
  const ApplyPlan& plan;
  double t = 0;  // the runtime clock
  std::array<float, 2> window{};
  bool reduced_motion = false;
};

void follow_stacks_on_commit(FollowStacks& stacks, RowFollowers& followers, const FollowInputs& in);

}  // namespace kelp::commit::apply::motion
