/*
 * Adds elapsed phase times into tables kept per thread. `PhaseTimer::start` decides once whether
 * to read the clock, and the destructor passes the difference to `phase_add`, which looks at the
 * switches again and picks the tables.
 */
#include "kelp/runtime/timing/phase_timer.h"

#include <utility>

#include "kelp/runtime/timing/settings.h"

namespace kelp::runtime::timing {
namespace {

std::size_t slot(Phase phase) { return static_cast<std::size_t>(phase); }

}  // namespace

ThreadTiming& thread_timing() {
  thread_local ThreadTiming timing{.commit_budget_on = commit_budget_ms().has_value()};
  return timing;
}

PhaseTable& frame_phase_ms() { return thread_timing().frame_phase_ms; }
PhaseTable& perf_phase_ms() { return thread_timing().perf_phase_ms; }

void frame_phase_add(Phase phase, double ms) { thread_timing().frame_phase_ms[slot(phase)] += ms; }

void phase_add(Phase phase, double ms) {
  ThreadTiming& t = thread_timing();
  if (t.commit_budget_on) t.perf_phase_ms[slot(phase)] += ms;
  if (t.frame_timing_on) t.frame_phase_ms[slot(phase)] += ms;
}

PhaseTimer PhaseTimer::start(Phase phase) {
  const ThreadTiming& t = thread_timing();
  if (!t.commit_budget_on && !t.frame_timing_on) return PhaseTimer(phase, std::nullopt);
  return PhaseTimer(phase, monotonic_now());
}

// A moved-from optional would still hold its value, so it is emptied by hand; otherwise both
// timers would add the same phase.
PhaseTimer::PhaseTimer(PhaseTimer&& other) noexcept : phase_(other.phase_), start_(std::exchange(other.start_, {})) {}

PhaseTimer::~PhaseTimer() {
  if (!start_) return;
  phase_add(phase_, elapsed_ms(*start_, monotonic_now()));
}

}  // namespace kelp::runtime::timing
