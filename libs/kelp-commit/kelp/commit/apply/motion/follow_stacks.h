#pragma once
// Following stacks on commit: a stack that follows its rows keeps, per row, an
// animated extent (a scroll follower: shown extent chasing the layout extent
// in the per-frame follower steps). New rows grow in from nothing, removed
// rows stay in the row list, folding, until their fold deadline, rows that
// change size follow it, and a width change opens a window in which extents
// are only remembered. Quiet, new or resetting stacks land every extent at once.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/virtual/row_reorder.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/motion/follow_step.h"
#include "kelp/runtime/scroll_requests_pending.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit::apply::motion {

// Distances up to 1/64 point count as none: no speed line is drawn across them.
inline constexpr float kLineFloor = 1.0f / 64.0f;

// A node at the top of a row that moved while the row's extent changes the
// other way: the per-frame follower steps take it up.
// It is one of the stack's intervals: while `rescaling`, it shrinks with
// the row follower's progress toward its target, then it springs back to 0.
struct PendingPush {
  float shown = 0;  // the row's shown extent when the push was noted, or last rescaled
  NodeId node = 0;
  NodeId row = 0;
  float amount = 0;
  float velocity = 0;
  bool rescaling = true;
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
  // What the rows' shown extents rose by since the settle gap of the stack's scroll
  // container last read it (which resets it).
  float growth = 0;
  // How far each row that came back in another order was displaced this commit.
  commit::row_reorder::Offsets reorder;
  // The stack's follow settings as of the last apply; the per-frame steps read them.
  el::FollowSpec spec;
};

using FollowStacks = std::unordered_map<NodeId, FollowStackState>;
using RowFollowers = std::unordered_map<NodeId, runtime::scroll::ScrollFollower>;

// How long a removed row stays before it folds away.
inline constexpr double kFoldDelay = 0.15;

// Near its target, slow, and its trailing level (the stepper's lag) all but gone.
bool at_rest(const runtime::scroll::ScrollFollower& f);

// The stack's animated extent: its paddings, its rows' shown extents and the gaps
// between the rows that have a follower.
double stack_extent(const FollowStackState& stack, const RowFollowers& followers);

// Aims the follower at a new extent (a change of 1e-4 or less does nothing). The
// content line then falls from where it stands at the shown extent to 0 at the new
// one; a row with its own spring that shrinks past its visible limit drops to the
// limit at once, one that grows past it pivots there.
void retarget(runtime::scroll::ScrollFollower& f, float extent);

// The stack's row list after a commit: the new rows in their new order, with
// each removed row that still shows (and may fold) after the rows met before
// it in the previous order. Removed rows that do not stay lose their follower
// and deadline; a staying row keeps an earlier deadline. Rows in `drop` (nobody
// saw them at the last paint) go at once too.
std::vector<NodeId> merge_rows(const std::vector<NodeId>& previous, const std::vector<NodeId>& now, bool forget,
                               double t, FollowStackState& stack, RowFollowers& followers,
                               const std::unordered_set<NodeId>* drop = nullptr);

struct FollowInputs {
  const ApplyPlan& plan;
  double t = 0;  // the runtime clock
  std::array<float, 2> window{};
  bool reduced_motion = false;
  float scale = 1.0f;          // device pixels per point
  float duration_hint = 0.0f;  // 1.15 times the transaction's spring duration; 0 without one
  bool relayout = false;       // the commit only lays the retained tree out again
  // What the commit reads and rewrites beside the stacks; each may be absent.
  runtime::scroll_requests::PendingScroll* pending = nullptr;
  ScrollStates* scrolls = nullptr;
  const LastPaint* paint = nullptr;
  const runtime::virtual_list::VirtualStacks* virtual_stacks = nullptr;
  // Viewport key paths of the reveals still pending.
  std::span<const std::string> reveal_viewports;
};

// A row that grows while its content line says more is still to come.
struct ExpandingRow {
  std::uint32_t index = 0;
  bool folding = false;  // its follower carries a fold factor
  bool operator==(const ExpandingRow&) const = default;
};

// A row whose shrink was held at once by `delta`.
struct ShrinkingRow {
  NodeId id = 0;
  float delta = 0;
  bool operator==(const ShrinkingRow&) const = default;
};

// What the rows of one stack hand to the adjustments of its scroll container.
struct StackResults {
  std::vector<ExpandingRow> expanding;
  std::vector<ShrinkingRow> shrinking;
  float total_hold = 0;  // what the rows gave up at once
};

// The first index of each id in the old list, and each key path's node in the new one.
struct ListIndex {
  std::unordered_map<NodeId, std::uint32_t> old_ids;
  std::unordered_map<std::string_view, std::uint32_t> new_paths;
  static ListIndex of(std::span<const FlatNode> old_nodes, std::span<const FlatNode> new_nodes);
};

// The nearest ancestor of `node` that scrolls vertically.
std::optional<std::uint32_t> vertical_container(std::span<const FlatNode> nodes, std::uint32_t node);

// After the rows of stack `s`: the enclosing scroll container gives up what the rows
// gave up at once, folding it cannot absorb is scaled down, and an expanding row keeps
// the row after it in place.
void adjust_scroll_container(std::uint32_t s, const StackResults& results, RowFollowers& followers,
                             const FollowInputs& in, const ListIndex& index);

// A reveal that landed at the end of the stack's scroll container keeps following that
// end: when the commit has just added the stack's last row (`rows`, by index), the
// reveal pending for that container targets the new row instead, without a scope.
void follow_end_reveal(std::uint32_t s, std::span<const std::uint32_t> rows, const FollowInputs& in,
                       const ListIndex& index);

// How much a streaming row's aim stays below its extent: the unfilled share
// of the last line of its last wrapping text that reveals word by word, times
// that line's height (0.52 of it while the text has one line, 0.82 from the
// second), rounded to 1/64 point. 0 without such a text or lines.
float streamed_cut(std::span<const FlatNode> nodes, std::uint32_t row, float scale);

// The space between the rows of a stack laid out as a single column: its row
// gap when that is in points; 0 for a gap in percent and for any other layout.
float column_gap(const kelp_layout::style::Style& style);

void follow_stacks_on_commit(FollowStacks& stacks, RowFollowers& followers, const FollowInputs& in);

}  // namespace kelp::commit::apply::motion
