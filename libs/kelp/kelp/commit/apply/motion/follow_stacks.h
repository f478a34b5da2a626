#pragma once
// Following stacks on commit: a stack that follows its rows keeps, per row, an
// animated extent (a scroll follower: shown extent chasing the layout extent
// in the per-frame follower steps). New rows grow in from nothing, removed
// rows stay in the row list, folding, until their fold deadline, rows that
// change size follow it, and a width change opens a window in which extents
// are only remembered. Quiet, new or resetting stacks land every extent at once.
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/runtime/motion/follow_step.h"

namespace kelp::commit::apply::motion {

// A node at the top of a row that moved while the row's extent changes the
// other way: the per-frame follower steps take it up.
struct PendingPush {
  float shown = 0;  // the row's shown extent when the push was noted
  NodeId node = 0;
  NodeId row = 0;
  float amount = 0;
  float velocity = 0;
  bool operator==(const PendingPush&) const = default;
};

struct FollowStackState {
  std::vector<NodeId> rows;  // the rows in their new order, with folding removed rows
  std::vector<PendingPush> pushes;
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
  float scale = 1.0f;          // device pixels per point
  float duration_hint = 0.0f;  // 1.15 times the transaction's spring duration; 0 without one
  bool relayout = false;       // the commit only lays the retained tree out again
};

// A row that grows while its content line says more is still to come.
struct ExpandingRow {
  std::uint32_t index = 0;
  bool folding = false;  // its follower carries a fold factor
  bool operator==(const ExpandingRow&) const = default;
};

// What the rows of one stack hand to the adjustments of its scroll container.
struct StackResults {
  std::vector<ExpandingRow> expanding;
};

// How much a streaming row's aim stays below its extent: the unfilled share
// of the last line of its last wrapping text that reveals word by word, times
// that line's height (0.52 of it while the text has one line, 0.82 from the
// second), rounded to 1/64 point. 0 without such a text or lines.
float streamed_cut(std::span<const FlatNode> nodes, std::uint32_t row, float scale);

void follow_stacks_on_commit(FollowStacks& stacks, RowFollowers& followers, const FollowInputs& in);

}  // namespace kelp::commit::apply::motion
