#pragma once
// What the apply keeps of a window between commits, beside the runtime's own
// fields: its counter, its reusable buffers, the window fit, the landing-hold
// ids of the frame, the last paint's per-node records and the focus-return
// stack.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/node_lookup.h"
#include "kelp/commit/apply/reused_spans.h"
#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/apply/window_fit.h"
#include "kelp/commit/flat_list.h"
#include "kelp/commit/view_cx.h"
#include "kelp/runtime/chrome.h"
#include "kelp/runtime/list_summary.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::commit::apply {

// Per-node byte arrays and lists the apply sizes afresh each commit; their
// allocations survive from commit to commit.
struct Scratch {
  std::vector<std::uint8_t> left_rows;
  std::vector<std::uint8_t> secret_marks;
  std::vector<std::uint8_t> hold_marks;
  std::vector<std::uint8_t> unseen;
  std::vector<std::uint8_t> holdings;  // the new list's, see node_holdings.h
  IdMap new_index;  // stable id -> index in the new list, filled when a step asks
};

// Where focus goes back to when its owner (a dialog, a popup) leaves the tree.
struct FocusReturn {
  std::string owner;
  std::optional<std::string> return_key;
};

// What the focus carry-over keeps of a window between commits.
struct FocusCarry {
  // The focused key as it was when no pointer press was held; stands in
  // for the focus when nothing is focused.
  std::optional<std::string> remembered;
  // Fields that ask for focus on arrival and left the tree: when one comes
  // back it does not take the focus from another focused field.
  std::vector<std::weak_ptr<const void>> detached;
};

struct ApplyState {
  std::uint64_t applies = 0;  // 0 exactly before the window's first apply
  Scratch scratch;
  std::vector<ReusedSpan> spans;  // kept for its storage only
  WindowFit fit;
  std::unordered_set<NodeId> held_ids;  // the frame driver empties it each frame
  LastPaint last_paint;
  ScrollStates scroll_states;
  runtime::scroll_requests::PendingScroll pending_scroll;
  std::vector<FocusReturn> focus_returns;
  std::optional<std::string> focus_at_last_commit;
  FocusCarry focus_carry;
  // Key paths whose nodes (with their subtrees) drop their motion at every
  // commit while listed: they enter afresh.
  std::set<std::string> motion_reset_keys;
  // The store keeps motions already heading for the new goal (a transaction
  // that asked for an instant commit); the driver switches it off after the apply.
  bool instant_commit = false;
  std::uint16_t cause_word = 0;  // the frame's commit causes the apply adds to
  float committed_scale = 0;     // the window scale the retained tree was built with
  FlatList spare;                // an emptied list kept for its storage
  std::size_t live_nodes = 0;    // nodes of the installed list before its exit ghosts
  bool settle_pending = false;   // the settle list is not empty
  runtime::ListSummary summary;  // flags over the installed list
  runtime::WindowChrome chrome;  // the chrome the commits left
};

}  // namespace kelp::commit::apply
