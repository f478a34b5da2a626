#include "kelp/windows/window/runtime_glue.h"

#include "kelp/keys/window_focus.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/memo/memo_table.h"
#include "kelp/el/visual.h"
#include "kelp/paint/pass/host_resize.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows::glue {

namespace {

// The runtime's size as the host last set it, with the hooks that reach what
// depends on the scale.
kelp::paint::pass::HostView host_view(runtime::Runtime& rt) {
  auto* driver = dynamic_cast<runtime::commit_driver::Driver*>(rt.services.commit.get());
  auto* road = dynamic_cast<runtime::paint::PaintRoad*>(rt.services.paint.get());
  return {.width = rt.viewport[0],
          .height = rt.viewport[1],
          .scale = rt.scale,
          .scene_scale = std::max(rt.scale, 1.0f),
          .content_height = driver != nullptr && driver->state.fit.fit_to_content,
          // Text flights carry glyphs captured at the old scale.
          .drop_text_flights =
              [&rt, road] {
                rt.new_text_flights.clear();
                if (road) road->drop_text_flights();
              }};
}

}  // namespace

bool resize(runtime::Runtime& rt, float width, float height, float scale) {
  kelp::paint::pass::HostView view = host_view(rt);
  const bool scale_changed = !(scale == rt.scale);
  const kelp::paint::pass::Resized r = kelp::paint::pass::host_resize(view, width, height, scale);
  rt.viewport = {view.width, view.height};
  if (!r.changed) return false;
  rt.scale = view.scale;
  if (scale_changed) {
    rt.memo->entries.clear();
    rt.memo->records.clear();
    rt.layout_store.clear_all_caches();
  }
  rt.needs_commit = true;
  rt.needs_relayout = true;
  return true;
}

bool resize_by_user(runtime::Runtime& rt, float width, float height, float scale, bool host_resize_pending) {
  auto* driver = dynamic_cast<runtime::commit_driver::Driver*>(rt.services.commit.get());
  if (driver != nullptr && !host_resize_pending && std::fabs(height - rt.viewport[1]) > 0.5f)
    driver->state.pending_scroll.anchors_dropped = true;
  return resize(rt, width, height, scale);
}

bool pending_work(const runtime::Runtime& rt) {
  return rt.needs_commit || rt.needs_relayout || !rt.events.empty() || rt.pending_drag_end.has_value() ||
         rt.frame_requests != 0;
}

pacing::RuntimeTimes times(const runtime::Runtime& rt) {
  std::optional<double> paint_wake;
  if (rt.motion_wake) paint_wake = rt.motion_wake->wake_at;
  return pacing::RuntimeTimes{.clock_origin = rt.start_instant,
                              .wake_deadlines = rt.wake_deadlines,
                              .paint_wake = paint_wake,
                              .frame_time = rt.clock,
                              .timer_reference = rt.poll_skip};
}

// The runtime's own focus step calls the application's window-focus hook,
// queues the event for the elements that listen and, on a loss, lets go of
// what was held (press, keys, modifiers, hover, clicks, wheel); the focus-lost
// event then ends a composition in progress.
void set_window_focus(runtime::Runtime& rt, bool focused) {
  keys::set_window_focus(rt, focused);
  if (!focused) rt.events.push(runtime::InputEvent(runtime::EventKind::focus_lost));
}

}  // namespace kelp::windows::glue
