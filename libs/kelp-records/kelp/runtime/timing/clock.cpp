/*
 * Keeps one clock pointer per thread; each scope saves the pointer it replaces, so nested scopes
 * must end in reverse order, on their own thread, and before their clock does.
 */
#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime::timing {
namespace {

thread_local const MonotonicClock* installed = nullptr;

}  // namespace

Instant monotonic_now() { return installed != nullptr ? installed->now() : std::chrono::steady_clock::now(); }

ThreadClockScope::ThreadClockScope(const MonotonicClock& clock) : previous_(installed) { installed = &clock; }

ThreadClockScope::~ThreadClockScope() { installed = previous_; }

double elapsed_ms(Instant start, Instant end) {
  if (end < start) return 0.0;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace kelp::runtime::timing
