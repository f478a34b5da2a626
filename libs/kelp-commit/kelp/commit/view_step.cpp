#include "kelp/commit/view_step.h"

#include <limits>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/measure.h"
#include "kelp/commit/memo_reuse.h"
#include "kelp/commit/text/shape_pending.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace kelp::commit {
namespace {

// Lends the window's memo table to a view run's scope: memoised builders of
// the view and of the rows measure builds reach it there. Closing gives it
// back with what the run recorded merged in; a run that unwinds leaves the
// scope to the guard, and the window keeps an empty table.
class ViewScope {
 public:
  ViewScope(Retained& r, const ViewEnv& env, memo::MemoRuns* runs)
      : r_(r), runs_(runs), guard_(open_view_scope(std::exchange(*r.memo_table, memo::MemoTable{}), env, runs)) {}
  struct Closed {
    bool rerun = false;         // the run asked for a re-run
    std::uint64_t env_key = 0;  // the run's environment key
  };
  // Gives the table back.
  Closed close() {
    MemoScope scope = close_scope(guard_);
    if (scope.table) *r_.memo_table = std::move(*scope.table);
    merge_run(scope, *r_.memo_table, runs_);
    return {.rerun = scope.rerun != 0, .env_key = scope.env_key};
  }

 private:
  Retained& r_;
  memo::MemoRuns* runs_;
  MemoScopeGuard guard_;
};

void repair_keys(ViewCx& cx, el::El& root) {
  if (subtree_check(root)) {
    if (cx.duplicates != nullptr) cx.duplicates->clear();
    return;
  }
  std::vector<DuplicateKey> records = root_duplicate_keys(root);
  if (cx.duplicates != nullptr) {
    *cx.duplicates = std::move(records);
  } else {
    dedupe_keys(records);
  }
}

// Every pass starts its context's outputs and reads afresh: what a discarded
// pass's view wrote must not reach the apply. The settings a view may change
// start as the window has them.
void reset_outputs(runtime::Cx* vc, const ViewStep& step) {
  if (vc == nullptr) return;
  vc->output = {};
  vc->result_float = step.time_scale;
  vc->result_byte = step.reduced_motion ? 1 : 0;
  vc->sticky = false;
  // The list is emptied in place: its storage serves every pass and commit.
  if (vc->reads) {
    vc->reads->clear();
  } else {
    vc->reads = std::make_unique<runtime::ReadList>();
  }
}

ViewOutputs take_outputs(runtime::Cx* vc, const ViewStep& step, bool scope_rerun) {
  if (vc == nullptr) {
    return ViewOutputs{.time_scale = step.time_scale,
                       .reduced_motion = static_cast<std::uint8_t>(step.reduced_motion ? 1 : 0),
                       .rerun = scope_rerun};
  }
  return ViewOutputs{.output = std::move(vc->output),
                     .time_scale = vc->result_float,
                     .reduced_motion = vc->result_byte,
                     .sticky = vc->sticky,
                     .rerun = scope_rerun};
}

void size_root(el::El& root, const ViewCx& cx) {
  kelp_layout::style::Style style = root.take_style();
  style.set_width(box_layout::Length::points(cx.window_width));
  style.set_height(cx.height_from_content ? box_layout::Length::auto_()
                                          : box_layout::Length::points(cx.window_height));
  root.set_style(std::move(style));
}

}  // namespace

PreparedCommit rebuild_view(ViewCx& cx, const ViewStep& step, std::uint32_t start_pass) {
  std::uint32_t pass = start_pass;
  for (;;) {
    ++pass;
    cx.repeated_pass = pass > 1;
    cx.left_rows.clear();
    cx.kept_edits.clear();
    reset_outputs(step.context, step);
    ViewScope scope(cx.retained, step.env, step.memo_runs);
    std::optional<runtime::timing::PhaseTimer> view_time = runtime::timing::PhaseTimer::start(runtime::timing::Phase::View);
    el::El root = step.view();
    if (!step.frameless) {
      root = wrap_root(std::move(root), cx.window_width, cx.height_from_content, cx.scale, step.caption,
                       std::move(cx.retained.root_children));
    }
    repair_keys(cx, root);
    const float available = cx.height_from_content ? std::numeric_limits<float>::infinity() : cx.window_height;
    measure::expand(cx, root, "", 0, measure::MeasureParent{.extent = available}, available,
                    measure::MeasureArgs{
                        .pin = step.pin, .all_rows = pass >= kAllRowsPass, .handlers_ran = step.handlers_ran},
                    false);
    const auto [rerun, env_key] = scope.close();
    view_time.reset();
    size_root(root, cx);

    Flattened flat = flatten_root(cx.retained, std::move(root), cx.scale, step.foreground, env_key);
    if (step.text != nullptr) text_layout::shape_pending(flat.list, cx.retained.list, cx.retained.id_map, *step.text);
    {
      const auto layout_time = runtime::timing::PhaseTimer::start(runtime::timing::Phase::Layout);
      step.layout(cx.retained.store, flat.list);
    }
    if (!measure::update_virtual_stacks(cx.scroll_states, cx.stacks, flat.list, step.pin) || pass >= kAllRowsPass) {
      return PreparedCommit{
          .flat = std::move(flat), .passes = pass - start_pass, .outputs = take_outputs(step.context, step, rerun)};
    }
    memo_reuse::carry_over(cx.retained.list, flat.list, flat.runs, flat.pairs);
  }
}

}  // namespace kelp::commit
