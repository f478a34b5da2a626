/*
 * Switches a text context's layout timer on or off to match the thread's timing flags; while it is
 * set, each duration it receives is added to the Text phase in milliseconds.
 */
#include "kelp/runtime/timing/text_phase.h"

#include <chrono>

#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::timing {
namespace {

void add_text_time(std::chrono::nanoseconds elapsed) {
  phase_add(Phase::Text, std::chrono::duration<double, std::milli>(elapsed).count());
}

}  // namespace

void time_text_phase(text::TextCx& cx) {
  const ThreadTiming& t = thread_timing();
  const bool collecting = t.commit_budget_on || t.frame_timing_on;
  // Already in the wanted state, so the callback is left as it is.
  if (collecting == static_cast<bool>(cx.text_phase)) return;
  if (collecting) {
    cx.text_phase = add_text_time;
  } else {
    cx.text_phase = nullptr;
  }
}

}  // namespace kelp::runtime::timing
