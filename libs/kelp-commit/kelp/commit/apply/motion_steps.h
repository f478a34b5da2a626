#pragma once
// The motion half of the apply: the passes that start, retarget and end the
// motion of nodes (following stacks, loop clocks, per-node motion, flights,
// scroll states, paint tracks, exits). `apply` calls each at its place in the
// step list; a window without them (or before they exist) lands every change
// at once, which is what the base class does: it places nothing and keeps
// nothing.

#include <span>
#include <unordered_set>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/apply/apply_window.h"
#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/motion_mode.h"
#include "kelp/commit/flat_list.h"
#include "kelp/runtime/tx.h"
#include "kelp_layout/store.h"

namespace kelp::commit::apply {

// What the set-up worked out for the passes.
struct ApplyPlan {
  const FlatList& old_nodes;
  FlatList& new_nodes;
  const runtime::Tx& tx;
  MotionMode mode;
  bool first_apply = false;
  std::span<const std::uint8_t> secret_marks;
  const LandingHold& hold;
  std::span<const std::uint8_t> unseen;
  std::span<const ReusedSpan> spans;
  // The runs of nodes the commit carried over from the old list (ascending new
  // start): a carried node holds the very records its old node held.
  std::span<const SpliceRun> carried;
  bool reuse_allowed = false;  // the commit may carry unchanged nodes over untouched
  // Old nodes the last paint did not show (empty when unknown or when nothing leaves).
  const std::unordered_set<NodeId>& unseen_old = no_unseen();
  bool old_covered = true;  // every old node is in the new list
  // The commit's layout store, holding the styles of the new nodes; none where
  // the caller has no store.
  const kelp_layout::store::LayoutStore* layout = nullptr;
  // What each new node holds (node_holdings.h), noted as the apply took the list;
  // empty where the caller noted nothing, and then every node is read.
  std::span<const std::uint8_t> holdings;

  static const std::unordered_set<NodeId>& no_unseen() {
    static const std::unordered_set<NodeId> none;
    return none;
  }
};

class MotionSteps {
 public:
  virtual ~MotionSteps() = default;
  // Pass 1: following stacks, their row extents and scroll containers.
  virtual void follow_pass(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  virtual void loop_clocks_first(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  // Pass 2: presence, layout travel, property, colour and word motion of every
  // node outside the reused spans.
  virtual void node_pass(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  virtual void flights(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  virtual void scroll_states(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  virtual void paint_tracks(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  // Removed nodes that play an exit are appended to the new list as ghosts.
  virtual void exits(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  virtual void loops(const ApplyWindow&, ApplyState&, const ApplyPlan&) {}
  // Whether a record is still kept under `id` although its node may have
  // left the list (a row still folding away); its key path then keeps the id.
  virtual bool keeps_records(NodeId) const { return false; }
};

}  // namespace kelp::commit::apply
