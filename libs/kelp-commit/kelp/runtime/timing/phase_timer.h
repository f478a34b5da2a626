#pragma once
// Where a frame's time goes. Each phase (view, commit, layout, text, paint,
// apply) is timed by a guard that adds its elapsed milliseconds, when it
// ends, into per-thread tables: `frame_phase_ms` while an interaction is
// being measured (the host clock opens and closes that window), and
// `perf_phase_ms` when a commit budget is configured (the slow-commit
// warning reads it). With neither on, a timer never reads the clock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime::timing {

enum class Phase : std::uint8_t { View = 0, Commit = 1, Layout = 2, Text = 3, Paint = 4, Apply = 5 };
inline constexpr std::size_t kPhaseCount = 6;

using PhaseTable = std::array<double, kPhaseCount>;  // milliseconds, indexed by phase

// The timing values of one UI thread; every runtime on the thread adds into
// the same tables.
struct ThreadTiming {
  PhaseTable frame_phase_ms{};
  PhaseTable perf_phase_ms{};
  // Set while an interaction's timing is open: `frame_phase_ms` collects.
  bool frame_timing_on = false;
  // Whether a commit budget is configured: `perf_phase_ms` collects. Copied
  // from the process setting when the thread first times something.
  bool commit_budget_on = false;
};

ThreadTiming& thread_timing();

PhaseTable& frame_phase_ms();
PhaseTable& perf_phase_ms();

// Adds to the phase's slot of `frame_phase_ms`, checking nothing: for a
// phase whose owner ends the timing itself.
void frame_phase_add(Phase phase, double ms);

// Ends a phase timed by its owner: adds `ms` to the tables that collect, as a
// timer's end does.
void phase_add(Phase phase, double ms);

class PhaseTimer {
 public:
  // Reads the clock only when a table collects; otherwise the timer is
  // inactive and its end adds nothing.
  static PhaseTimer start(Phase phase);
  PhaseTimer(PhaseTimer&& other) noexcept;
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;
  PhaseTimer& operator=(PhaseTimer&&) = delete;
  ~PhaseTimer();

  bool active() const { return start_.has_value(); }

 private:
  PhaseTimer(Phase phase, std::optional<Instant> start) : phase_(phase), start_(start) {}
  Phase phase_;
  std::optional<Instant> start_;
};

}  // namespace kelp::runtime::timing
