/*
 * Builds the reports of drawn and unchanged frames and passes both kinds through
 * invoke_host_callback, which numbers them in one shared sequence.
 */
#include "kelp/windows/window/frame_hooks.h"

#include <algorithm>
#include <cmath>

#include "kelp/runtime/timing/clock.h"

namespace kelp::windows {

void invoke_host_callback(FrameHook* hook, std::uint8_t kind, std::optional<Instant> event,
                          std::optional<Instant> second, std::optional<FrameTiming> timing) {
  if (hook == nullptr || !hook->report) return;
  FrameHookReport report{.refresh_hz = hook->refresh_hz,
                         .event = event,
                         .second = second,
                         .key = hook->key,
                         .sequence = hook->count,
                         .kind = kind};
  if (timing) {
    report.start = timing->start;
    report.work_ms = timing->work_ms;
    report.rest_ms = timing->rest_ms;
  }
  hook->report(report);
  // Raised after the call, so the first report carries sequence 0; a hook with no report function
  // returned earlier and its count stays put.
  hook->count += 1;
}

void report_drawn_frame(FrameHook* hook, std::optional<Instant> event, std::optional<Instant> second, Instant start,
                        double work_ms) {
  if (!event) return;
  const double elapsed =
      *event < start ? 0.0 : std::chrono::duration<double, std::milli>(*event - start).count();
  const double rest = elapsed - work_ms;
  // With the event 5 ms after the start, work of 3 gives a rest of 2, and work of 7 gives -2,
  // raised to 0. NaN needs its own test because std::max(NaN, 0.0) returns NaN.
  invoke_host_callback(hook, 0, event, second,
                       FrameTiming{.start = start, .work_ms = work_ms, .rest_ms = std::isnan(rest) ? 0.0 : std::max(rest, 0.0)});
}

void report_unchanged_frame(FrameHook* hook, std::optional<Instant> second) {
  // Spares the clock reading when there is no hook.
  if (hook == nullptr) return;
  invoke_host_callback(hook, 1, runtime::timing::monotonic_now(), second, std::nullopt);
}

}  // namespace kelp::windows
