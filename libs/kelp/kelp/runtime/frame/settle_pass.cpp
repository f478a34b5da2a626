// The settle pass: layout reads, the frame commit with its reasons, the
// frame's scroll requests with their bounded settle commits, caret sync,
// selection upkeep and the hover refresh, so paint sees a settled tree.

#include "kelp/runtime/frame/passes.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {

void layout_reads(Runtime& rt) {
  LayoutReadService& reads = *rt.services.reads;
  rt.read_changed = false;
  if (!reads.any_queued(rt)) return;
  if (rt.services.scroll->any_motion(rt)) rt.read_streak = 0;
  if (reads.selection_moved(rt)) rt.needs_commit = true;
  if (rt.read_streak <= kReadStreakLimit) rt.read_changed = reads.answer_queries(rt);
}

void frame_commit(Runtime& rt, FrameState& f) {
  const bool dirty = rt.needs_commit, relayout = rt.needs_relayout, settle = rt.settle_pending;
  const bool virtual_rows = !(dirty || relayout || settle) && rt.services.scroll->virtual_needs_rewindow(rt, false);
  const bool quiet = !dirty && !f.changed;
  const bool runs = !quiet || virtual_rows || relayout || settle || rt.read_changed || f.layout_changed;
  // Commits that the layout reads alone cause count up, until the reads go quiet;
  // any other commit (the view's state changed, a settle, new rows, a relayout)
  // lets them count again.
  if (quiet && !settle && !virtual_rows && !relayout) {
    if (rt.services.scroll->any_motion(rt)) {
      rt.read_streak = 0;
    } else if (runs) {
      ++rt.read_streak;
    }
  } else {
    rt.read_streak = 0;
  }
  if (!runs) return;
  Tx& tx = f.tx;
  if (relayout && !dirty && !f.changed) (rt.relayout_hold ? tx.relayout_second : tx.relayout_only) = true;
  if (settle) tx.instant_flag = tx.settle = true;
  rt.instant_frame = tx.settle;
  rt.view_unchanged = !settle && !f.changed && !f.layout_changed && !dirty && rt.commit_count != 0;
  rt.services.scroll->capture_anchors(rt, tx);
  const std::uint16_t reasons = (dirty ? reason::dirty : 0) | (relayout ? reason::relayout : 0) |
                                (settle ? reason::settle : 0) | (virtual_rows ? reason::virtual_rows : 0) |
                                (f.layout_changed ? reason::layout : 0) | (rt.read_changed ? reason::read : 0) |
                                f.pending;
  rt.run_commit(reasons, tx);
  rt.services.scroll->process_requests(rt);
  f.pending = 0;
}

}  // namespace

void settle_pass(Runtime& rt, FrameState& f) {
  SelectionService& selection = *rt.services.selection;
  rt.snapshot_texts(f.tx);
  if (rt.caret_sync && selection.sync_caret(rt)) rt.needs_commit = true;
  layout_reads(rt);
  if (rt.aspect_watch && rt.services.reads->aspect_changed(rt)) rt.needs_relayout = true;
  frame_commit(rt, f);

  f.tx.keep_in_place.clear();
  rt.services.scroll->frame_requests(rt, f.tx, f.hover_call_seen);

  if (rt.caret_sync && selection.sync_caret(rt)) {
    Tx fresh;
    rt.services.commit->commit(rt, fresh);
  }
  if (f.tx.selection) {
    const SelectionRequest request = std::move(*f.tx.selection);
    f.tx.selection.reset();
    selection.selection_collect_sync(rt, request, f.tx.selection_flag);
  }
  for (InputEvent& e : selection.selectable_update(rt)) rt.events.push(std::move(e));
  if (rt.hover_refresh || rt.services.input->hover_ids_current(rt))
    rt.services.input->hover_update(rt, HoverUpdate::AfterCommits);
}

}  // namespace kelp::runtime
