/*
 * Carries a drag's outcome back to the runtime: begin_drag_out ends in drag_out_done, which adds
 * to the host's list, and deliver later drains that list into the event queue.
 */
#include "kelp/windows/drag_out.h"

#include <utility>

#include "kelp/runtime/runtime.h"

namespace kelp::windows {

void DragOutHost::deliver(runtime::Runtime& rt) {
  // The list is emptied before the events are pushed, so a second call delivers nothing twice.
  for (DragOutcomeEntry& entry : std::exchange(outcomes_, {})) {
    runtime::InputEvent e(runtime::EventKind::drag_end, std::move(entry.key));
    e.sub_kind = static_cast<std::uint8_t>(entry.outcome);
    rt.events.push(std::move(e));
  }
}

void drag_out_done(DragCompletion completion, input::DragOutcome outcome) {
  completion.host->append({.key = std::move(completion.key), .outcome = outcome});
  // The waker runs after the append, so a woken host finds the outcome.
  if (completion.waker) completion.waker();
}

void begin_drag_out(DragCompletion completion, std::optional<drag_out::DragImage> image) {
  image.reset();
  drag_out_done(std::move(completion), input::DragOutcome::cancelled);
}

}  // namespace kelp::windows
