/*
 * Each commit walks the new list for stacks that follow, takes a stack's record out of the map,
 * brings it up to date and stores it again. The merged row list comes first, since it drops the
 * followers of rows that do not stay. The hold window is settled next, because the row pass reads
 * it to choose between aiming and remembering. The summary comes last and reads the followers and
 * held extents the row pass left. Followers sit in one map shared by the stacks, keyed by row id;
 * they are landed or given a target here, not advanced in time.
 */
#include "kelp/commit/apply/motion/follow_stacks.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kelp/commit/apply/landing_hold.h"

namespace kelp::commit::apply::motion {
namespace {

using runtime::scroll::ScrollFollower;

constexpr float kRest = 1.0f / 128.0f;
constexpr float kShowing = 0.01f;  // a removed row showing more than this folds
constexpr float kExtentTolerance = 1e-4f;
constexpr float kWidthTolerance = 0.25f;
constexpr double kHoldStart = 0.12, kHoldEnd = 0.4;

bool contains(const std::vector<NodeId>& list, NodeId id) { return std::ranges::find(list, id) != list.end(); }

// What one stack's commit decided for its rows.
struct StackFlags {
  bool known = false;  // the stack was seen before and the commit does not reset
  bool animate = false;
  bool snap_new = false;       // a stack new or quiet creates followers at their extent
  bool fresh_or_reset = false;
};

// Lands the follower on `extent`: nothing of an earlier motion is left.
void snap(ScrollFollower& f, float extent, const FlatNode& row) {
  f.pivot.reset();
  f.ramp.reset();
  f.fold_factor.reset();
  f.value = f.target = extent;
  f.velocity = 0;
  f.elapsed = 0;
  f.level = 0;
  f.duration_hint = 0;
  f.distance = 0;
  f.total = 0;
  f.recent_speed = 0;
  f.chase_time = 0;
  f.streaming = row.streaming;
  f.growth_hold = !row.streaming && row.growth_hold;
  f.ever_streamed = false;
}

// The row's resize spring drives its follower unless the row streams.
void take_spring(ScrollFollower& f, const FlatNode& row) {
  const el::VisualRecord* v = row.visual.get();
  if (v && v->spring_spec && !row.streaming) {
    f.mode = runtime::scroll::FollowMode::own_spring;
    f.own_duration = v->spring_spec->duration;
    f.own_bounce = v->spring_spec->bounce;
    return;
  }
  f.mode = runtime::scroll::FollowMode::shared;
  f.pivot.reset();
}

void row_pass(FollowStackState& stack, RowFollowers& followers, const FollowInputs& in, const StackFlags& flags,
              std::uint32_t r, StackResults& out) {
  const FlatList& nodes = in.plan.new_nodes;
  const FlatNode& row = nodes[r];
  float extent = row.frame.height;
  // A row present in this commit no longer folds: one that returns before its deadline loses it
  // here, as merge_rows leaves the deadlines of present rows alone.
  stack.fold_deadlines.erase(row.id);
  stack.row_tops[row.id] = row.frame.y;
  if (row.streaming && flags.known && !in.plan.tx.reset && !in.reduced_motion)
    extent = std::max(extent - streamed_cut(nodes, r, in.scale), 0.0f);
  auto [it, created] = followers.try_emplace(row.id);
  ScrollFollower& f = it->second;
  if (created) {
    // A row arriving in a stack that animates keeps the follower's initial shown extent and grows
    // from it; a quiet entry or a snapping stack starts at the full extent.
    if (!flags.snap_new && !row.quiet_entry) {
      f.duration_hint = in.duration_hint;
      f.streaming = row.streaming;
      f.growth_hold = row.growth_hold;
    } else {
      f.value = f.target = extent;
    }
  }
  f.ever_streamed = f.ever_streamed || row.streaming;
  f.streaming = row.streaming;
  f.growth_hold = !row.streaming && row.growth_hold;
  take_spring(f, row);
  const bool reduced = in.reduced_motion;
  bool snaps = false;
  if (row.streaming || flags.animate) {
    snaps = flags.fresh_or_reset || reduced;
    // A streaming row's aim does not drop below the smaller of shown and target: with 30 shown,
    // target 40 and a new extent of 25 it becomes 30. A relayout, or a commit before the hold
    // window ends, may shrink it.
    if (!snaps && row.streaming && !in.relayout && in.t >= stack.hold_end)
      extent = std::max(extent, std::isnan(f.target) ? f.value : std::min(f.value, f.target));
  } else {
    // Without animation or streaming, a row whose extent is unchanged is not landed, so a motion
    // already heading there carries on.
    snaps = flags.fresh_or_reset || std::fabs(extent - f.target) > kExtentTolerance || reduced;
  }
  if (snaps) {
    snap(f, extent, row);
    // A held extent left behind after landing would keep the stack marked as growing.
    stack.held_extents.erase(row.id);
    std::erase_if(stack.pushes, [&](const PendingPush& p) { return p.row == row.id; });
    return;
  }
  // After a width change at 3.0 the window runs from 3.12 to 3.4: a commit at 3.05 stores the
  // extent and leaves the target alone, one at 3.2 aims the follower again.
  if (stack.hold_start > in.t) {
    stack.held_extents[row.id] = extent;
    return;
  }
  stack.held_extents.erase(row.id);
  if (std::fabs(extent - f.target) > kExtentTolerance) f.duration_hint = in.duration_hint;
  // Must run before the target is overwritten, as growth is measured against the old one.
  if (extent > f.target + kExtentTolerance && f.ramp &&
      std::max(f.ramp->slope * f.value + f.ramp->intercept, 0.0f) > 0.0f)
    out.expanding.push_back({.index = r, .folding = f.fold_factor.has_value()});
  f.target = extent;
  f.distance = std::fabs(f.target - f.value);
}

void hold_window(FollowStackState& stack, const FlatNode& s, bool known, const FollowInputs& in,
                 const std::vector<NodeId>& now) {
  const float width = s.frame.width;
  if (known && !in.plan.tx.reset && !in.reduced_motion) {
    if (std::fabs(width - stack.width) > kWidthTolerance) {
      stack.hold_start = in.t + kHoldStart;
      stack.hold_end = in.t + kHoldEnd;
    }
  } else {
    stack.hold_start = stack.hold_end = 0;
    stack.held_extents.clear();
  }
  // Stored even when no window opens, so widths are compared commit to commit: 300, 300.25, 300.5
  // opens none.
  stack.width = width;
  // Rows that left would otherwise hold their extents with no row pass to clear them.
  std::erase_if(stack.held_extents, [&](const auto& e) { return !contains(now, e.first); });
}

void summary(FollowStackState& stack, const RowFollowers& followers, const std::vector<NodeId>& merged) {
  bool growing = !stack.held_extents.empty();
  bool still = true;
  for (const NodeId id : merged) {
    const auto f = followers.find(id);
    if (f == followers.end()) continue;
    growing = growing || f->second.target > f->second.value + kRest;
    still = still && at_rest(f->second);
  }
  stack.growing = growing;
  stack.moving = growing || !still;
}

}  // namespace

float streamed_cut(std::span<const FlatNode> nodes, std::uint32_t row, float scale) {
  const std::uint64_t end = subtree_end(nodes, row);
  // Walks back from the subtree's end, the row itself included, to the last text that qualifies;
  // if that one has no lines the result is 0 and earlier texts are not tried.
  for (std::uint64_t k = end; k-- > row;) {
    const FlatNode& n = nodes[k];
    if (!n.text || n.text->wrap == 0 || n.text->word_duration < 0) continue;
    if (!n.text_layout || n.text_layout->lines.empty()) return 0.0f;
    const text::Line& last = n.text_layout->lines.back();
    const float width = (n.frame.width - n.insets.left - n.insets.right) * scale;
    const float fill = std::clamp(last.advance / std::max(width, 1.0f), 0.0f, 1.0f);
    const float k_share = n.text_layout->lines.size() == 1 ? 0.52f : 0.82f;
    // At scale 1, a single line of height 20 filled to 150 of 300 gives 0.5 * 20 * 0.52 = 5.2,
    // rounded to 333/64 = 5.203125.
    return std::round((1.0f - fill) * (last.line_height / scale) * k_share * 64.0f) / 64.0f;
  }
  return 0.0f;
}

bool at_rest(const ScrollFollower& f) {
  // Both tests are needed: a follower crossing its target at speed is close to it but not at rest.
  return std::fabs(f.value - f.target) <= kRest && std::fabs(f.velocity) <= 0.5f;
}

std::vector<NodeId> merge_rows(const std::vector<NodeId>& previous, const std::vector<NodeId>& now, bool forget,
                               double t, FollowStackState& stack, RowFollowers& followers) {
  const std::unordered_set<NodeId> kept(now.begin(), now.end());
  std::vector<NodeId> merged;
  merged.reserve(previous.size() + now.size());
  const auto add = [&](NodeId id) {
    if (!contains(merged, id)) merged.push_back(id);
  };
  std::size_t cursor = 0;
  for (const NodeId r : previous) {
    if (kept.contains(r)) {
      // Previous {A, B, X, C} and now {B, A, C}: A pulls in B, then itself; B, searched past the
      // cursor, pulls in C; X is appended, giving {B, A, C, X}.
      std::size_t k = cursor;
      for (; k < now.size() && now[k] != r; ++k) add(now[k]);
      add(r);
      // A walk that ran off the end leaves k at now.size(), so the cursor is clamped.
      cursor = std::min(k + 1, now.size());
      continue;
    }
    const auto f = followers.find(r);
    if (!forget && f != followers.end() && f->second.value > kShowing) {
      stack.fold_deadlines.try_emplace(r, t + kFoldDelay);
      merged.push_back(r);
    } else {
      if (f != followers.end()) followers.erase(f);
      stack.fold_deadlines.erase(r);
    }
  }
  for (std::size_t k = cursor; k < now.size(); ++k) add(now[k]);
  return merged;
}

void follow_stacks_on_commit(FollowStacks& stacks, RowFollowers& followers, const FollowInputs& in) {
  const FlatList& nodes = in.plan.new_nodes;
  for (std::uint32_t s = 0; s < nodes.size(); ++s) {
    const FlatNode& stack_node = nodes[s];
    if (!stack_node.has_follow()) continue;
    const bool quiet = in.plan.mode.instant || stack_node.instant;
    std::vector<std::uint32_t> rows;
    std::vector<NodeId> now;
    for (std::uint32_t k = s + 1; k < nodes.size(); ++k)
      if (nodes[k].parent == s) {
        rows.push_back(k);
        now.push_back(nodes[k].id);
      }
    const auto found = stacks.find(stack_node.id);
    FollowStackState stack = found != stacks.end() ? std::move(found->second) : FollowStackState{};
    const bool known = found != stacks.end() && !in.plan.tx.reset;
    if (found != stacks.end()) stacks.erase(found);
    // A resized window or landing hold does not count as forgetting, so removed rows may still
    // fold while the present ones land.
    const std::vector<NodeId> merged = merge_rows(stack.rows, now, !known || quiet, in.t, stack, followers);
    // A resized window, or a landing hold on the stack, lands the rows at once.
    const bool resized = stack.window_width != in.window[0] || stack.window_height != in.window[1];
    // The marks may be empty or shorter than the node list, hence the bound check before indexing.
    const bool held = !in.plan.hold.marks.empty() && s < in.plan.hold.marks.size() && in.plan.hold.marks[s] == 1;
    const bool gate = known && (resized || held);
    stack.window_width = in.window[0];
    stack.window_height = in.window[1];
    const StackFlags flags{.known = known,
                           .animate = !(gate || quiet),
                           .snap_new = !known || quiet,
                           .fresh_or_reset = !known || in.plan.tx.reset};
    hold_window(stack, stack_node, known, in, now);
    if (!rows.empty()) {
      stack.top_inset = nodes[rows.front()].frame.y;
      const Frame& last = nodes[rows.back()].frame;
      stack.bottom_inset = stack_node.frame.height - (last.y + last.height);
    } else {
      // Without rows the top inset keeps its last value and the bottom inset takes the remaining
      // height.
      stack.bottom_inset = stack_node.frame.height - stack.top_inset;
    }
    StackResults results;
    for (const std::uint32_t r : rows) row_pass(stack, followers, in, flags, r, results);
    summary(stack, followers, merged);
    // Rows still waiting to fold keep their last known top although they are not in the new tree.
    std::erase_if(stack.row_tops,
                  [&](const auto& e) { return !contains(now, e.first) && !stack.fold_deadlines.contains(e.first); });
    stack.rows = merged;
    stacks.emplace(stack_node.id, std::move(stack));
  }
}

}  // namespace kelp::commit::apply::motion
