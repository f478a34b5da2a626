// One sub-frame, in its fixed order: timing, live-value request, text system,
// per-frame marks, clocks, timers, ticks, the input pass, the settle pass,
// live values, logs, paint, and the frame's answer to its host.

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/runtime/frame/clocks.h"
#include "kelp/runtime/frame/passes.h"
#include "kelp/runtime/frame/timers.h"
#include "kelp/runtime/media_clock.h"
#include "kelp/runtime/playground/commit_stage.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {

namespace {

// A changed text system invalidates every memoised subtree and measurement.
void sync_text_system(Runtime& rt) {
  if (!rt.text_cx) return;
  const std::uint64_t before = rt.text_cx->font_generation;
  text::sync_thread_generation(*rt.text_cx);
  if (rt.text_cx->font_generation == before) return;
  rt.memo->entries.clear();
  rt.memo->records.clear();
  rt.layout_store.clear_all_caches();
  rt.needs_commit = true;
  rt.needs_relayout = true;
}

std::uint32_t text_layouts(const Runtime& rt) { return rt.text_cx ? rt.text_cx->full_layouts : 0; }

bool take_wake_request(Runtime& rt) { return rt.active && rt.wake_handle->take_requested(); }

// Whether some list whose rows come from a row builder is still re-windowing;
// it keeps frames coming for a bounded streak only.
bool unsettled(Runtime& rt) {
  if (!rt.services.scroll->virtual_needs_rewindow(rt, true)) {
    rt.unsettled_streak = 0;
    return false;
  }
  ++rt.unsettled_streak;
  return rt.unsettled_streak <= kUnsettledLimit;
}

}  // namespace

void Runtime::run_commit(std::uint16_t reasons, Tx& tx) {
  frame_reasons |= reasons;
  if (services.timing->telemetry_on()) services.timing->record_reasons(*this, reasons);
  commit_reasons = reasons;
  // A window's playground applies what its handlers asked before the view runs.
  playground::commit_stage(*this);
  services.commit->commit(*this, tx);
  commit_reasons = 0;
}

void Runtime::settle_commit() {
  Tx fresh;
  playground::commit_stage(*this);
  services.commit->commit(*this, fresh);
  services.scroll->step(*this, 0.0f);
}

bool Runtime::drive_frame(double span, double advance, double paint_advance) {
  const StampScope stamp(InputStamp{});
  FrameTiming& timing = *services.timing;
  FrameState f;
  f.telemetry = timing.telemetry_on();
  if (f.telemetry) timing.frame_start(*this, !events.empty());
  bool requested = take_wake_request(*this);
  sync_text_system(*this);
  apply_text_render_mode(*this);

  for (auto& [path, stack] : virtual_stacks) stack.list.keys_changed = false;
  f.tx = std::exchange(pending_tx, Tx{});
  const std::uint32_t layouts_before = text_layouts(*this);
  instant_frame = false;
  scroll_judged = false;
  frame_nodes.clear();

  advance_clock(*this, span);
  if (on_virtual_time()) {
    tick_media(clock);
    requested |= take_wake_request(*this);
  }
  motion_catch_up(*this, span);
  motion_advance(*this, advance);
  absorb_hitch(*this, paint_advance);
  take_due_deadlines(*this);
  fire_timers(*this);
  run_ticks(*this, f);
  input_pass(*this, f);
  settle_pass(*this, f);

  const bool live_pending = apply_live_values(requested || (active && (live_dirty || wake_handle->requested())));
  if (f.tx.trace) timing.frame_log(*this, *f.tx.trace);

  paint_advance_skipped = std::exchange(skip_paint_advance, false);
  const double paint_dt = paint_advance_skipped ? 0.0 : paint_advance;
  paint_step(*this, paint_dt);
  const bool animations = services.paint->paint(*this, instant_frame || f.tx.instant_flag, paint_dt);
  frame_text_layouts = text_layouts(*this) - layouts_before;

  frame_requests &= static_cast<std::uint16_t>(~(frame_request::live_pending | frame_request::unsettled));
  const bool rows_pending = unsettled(*this);
  if (live_pending) frame_requests |= frame_request::live_pending;
  if (motion_time.time_scale <= 0.0f) frame_requests = 0;
  if (rows_pending) frame_requests |= frame_request::unsettled;
  animating = rows_pending || ((animations || live_pending) && motion_time.time_scale > 0.0f);

  if (f.telemetry) timing.frame_end(*this, frame_text_layouts, nodes.size());
  if (!f.urls.empty()) open_urls(std::move(f.urls));
  clipboard.take(f.tx);
  return animating;
}

}  // namespace kelp::runtime
