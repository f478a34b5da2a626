#pragma once
// The commit driver: the one entry through which a window's runtime brings its
// retained node tree up to date with the application state. It chooses the
// cheapest road to the next tree, keeps focus consistent with it, hands the
// prepared tree to the apply and times the whole step against the optional
// budget. `commit` reads as the list of its steps.

#include <cstdint>
#include <memory>

#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/memo/memo_runs.h"
#include "kelp/commit/retained.h"
#include "kelp/commit/road.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/focus_carry/focus_carry.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/runtime/services.h"

namespace kelp::runtime::commit_driver {

class Driver final : public runtime::CommitService {
 public:
  explicit Driver(std::unique_ptr<commit::apply::MotionSteps> motion =
                      std::make_unique<commit::apply::motion::SceneMotion>());
  Driver(Driver&&) = delete;  // its read scene refers to its own scroll states

  void commit(runtime::Runtime& rt, runtime::Tx& tx) override;
  void layout_label(runtime::Runtime& rt, commit::FlatNode& node) override;
  const runtime::virtual_window::Scrolls* scroll_states() const override { return &state.scroll_states; }
  bool moves_by_commit(commit::NodeId id) const override;
  std::optional<runtime::StackMotion> stack_motion(commit::NodeId id) const override;
  std::optional<float> extent_follower(commit::NodeId id) const override;
  std::optional<std::uint32_t> node_for_key_path(std::span<const commit::FlatNode> nodes, const commit::IdIndex& index,
                                                 std::string_view key_path) const override;
  bool any_motion_by_commit() const override;
  std::vector<std::uint8_t> unseen_nodes(std::span<const commit::FlatNode> nodes) const override;

  // What the driver keeps of the window between commits. The node list,
  // layout store and memo table live in the runtime and are lent to
  // `retained` for the length of one commit.
  commit::Retained retained;
  commit::apply::ApplyState state;
  // Nothing changed the application state since the window was last applied, so a
  // partial road may do: the frame driver says so for its commit through the runtime's
  // `view_unchanged`, which the next commit takes; this one holds for the next commit
  // too and is taken with it.
  bool partial_ok = false;
  bool answers_changed = false;
  commit::Road last_road = commit::Road::Full;  // the road the last commit took
  // The runs over the window's memo table and when each memo was last recorded.
  commit::memo::MemoRuns memo_runs;
  // The nodes the last commit's focus carry looked at.
  const focus_carry::CarryLists& focus_lists() const { return focus_lists_; }
  // The motion half of the apply (its following stacks feed painting's growing rows).
  const commit::apply::MotionSteps& motion() const { return *motion_; }
  commit::apply::MotionSteps& motion() { return *motion_; }

 private:
  // A prepared commit with the layout reads its view run made.
  struct ViewRun {
    commit::apply::Prepared prepared;
    std::vector<runtime::LayoutRead> reads;
  };
  ViewRun prepare(runtime::Runtime& rt, const runtime::Tx& tx, commit::Road road);
  // The full view step. `start_pass` 1 follows a remount whose windows turned out
  // stale: its first pass already counts as a repeated one.
  ViewRun full_view(runtime::Runtime& rt, const runtime::Tx& tx, std::uint32_t start_pass = 0);
  // The view's layout reads answered against its new tree; while they change the view
  // runs again, at most twice more. Returns the last run.
  ViewRun settle(runtime::Runtime& rt, const runtime::Tx& tx, ViewRun run);
  // The stored answers recomputed against the retained tree, for a view run on it.
  void refresh_answers(runtime::Runtime& rt);
  // The prepared tree's reused nodes handed back, so that the view may run again.
  void adopt(commit::apply::Prepared& prepared);
  // The runtime's reads over the retained tree, which the commit holds.
  runtime::ReadState read_state(runtime::Runtime& rt);
  // A partial road's commit; none when it declined, and then `stale` tells whether the
  // remount found the windows it laid out stale.
  std::optional<commit::apply::Prepared> remount_rows(runtime::Runtime& rt, bool relayout_only, bool& stale);
  commit::RoadFacts facts(const runtime::Runtime& rt, const runtime::Tx& tx, bool partial) const;
  // The facts about the window, with the node facts false (not asked).
  commit::RoadFacts window_facts(const runtime::Runtime& rt, const runtime::Tx& tx, bool partial) const;

  std::unique_ptr<commit::apply::MotionSteps> motion_;
  float scene_scale_ = 1.0f;  // the scale of the tree the commit's reads measure
  // The environment key of the last full view step's run: what its builders read
  // of the window (colour blending, scroll bars ...). Another builds the whole
  // view again.
  std::optional<std::uint64_t> built_env_;
  runtime::ReadScene scene_;  // over `state.scroll_states` and `scene_scale_`
  focus_carry::CarryLists focus_lists_;  // the nodes the focus carry looks at
  // The selection as keyed ranges, taken before the view runs again, so that
  // reads of it measure the new tree.
  std::vector<runtime::SelectedRange> selected_;
  // The layout read list of the last view run, emptied, which the next run's context
  // writes into instead of a list of its own.
  std::unique_ptr<runtime::ReadList> spare_reads_;
};

}  // namespace kelp::runtime::commit_driver
