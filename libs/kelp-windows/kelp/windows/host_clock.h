#pragma once
// A window runtime's frame clock: stamps each frame with monotonic and thread
// CPU time, gathers the input one frame handles into one interaction span,
// closes it when the frame reaches the screen (or when the next frame starts),
// classifies slow interactions, limits how many are reported and hands the
// per-minute rollup to the telemetry exporter. Callers skip every call while
// telemetry is off.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/runtime/interaction/label.h"
#include "kelp/runtime/interaction/slow_cause.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/runtime/timing/settings.h"
#include "kelp/windows/any_host.h"
#include "kelp/windows/interaction_rollup.h"

namespace kelp::windows {

using runtime::interaction::InteractionLabel;
using runtime::timing::PhaseTable;

// route ^ rotl(control, 21) ^ rotl(hash of the action text, 4), all hashed
// with the interner's hash so that input handling computes the same value.
std::uint64_t interaction_signature(const InteractionLabel& label);

using runtime::interaction::SlowCause;

struct InteractionSpan {
  std::optional<double> cpu_start_ms;
  std::optional<double> cpu_used_ms;
  Instant input_start;
  Instant frame_input_start;
  std::optional<Instant> frame_end;
  PhaseTable phase_ms{};
  std::uint32_t shaped_count = 0;
  InteractionLabel label;
  double handler_ms = 0.0;
  std::uint32_t commit_count = 0;
  std::uint16_t commit_why = 0;
};

struct ClosedInteraction {
  InteractionSpan span;
  Instant frame_end;
  Instant presented_at;
  PhaseTable phase_ms{};
  std::uint32_t shaped_count = 0;
  bool report = false;
  std::optional<SlowCause> cause;
};

struct RollupBatch {
  rollup::Table entries;
  Instant start;
  Instant end;
};

// What the clock reads and hands on outside itself; the runtime supplies it
// from the frame timers and the exporter. The phase times and the timing mark
// are the thread's own (the phase timers add into them).
class ClockEnv {
 public:
  virtual ~ClockEnv() = default;
  virtual Instant now() = 0;
  virtual double thread_cpu_ms() = 0;
  // The system is overloaded (the run-queue sample).
  virtual bool overloaded() = 0;
  virtual void send_rollup(RollupBatch batch) = 0;
};

// The calling thread's CPU time in milliseconds; stops the program when the
// clock cannot be read.
double read_thread_cpu_ms();


class HostClock {
 public:
  std::optional<ClosedInteraction> frame_start(ClockEnv& env, bool has_queued_input);
  void begin_interaction(InteractionLabel label, std::optional<Instant> received_at,
                         Instant dispatch_start, std::chrono::nanoseconds handler_time);
  void frame_end(ClockEnv& env, std::uint32_t shaped_count);
  std::optional<ClosedInteraction> end_interaction(ClockEnv& env, Instant at);
  // Starts the clock again at `now`: a frame opens there, with no input and no
  // commit reasons counted yet.
  void restart(Instant now);
  void maybe_rollup(ClockEnv& env, bool force);

  struct OpenFrame {
    Instant frame_start;
    std::optional<double> frame_cpu_start_ms;
  };

  // The slow-interaction threshold: the process setting unless a caller sets another.
  double slow_threshold_ms = runtime::timing::slow_ms();
  std::optional<InteractionSpan> span;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rebuilt_ranges;
  std::optional<OpenFrame> frame;
  std::optional<Instant> rollup_start;
  std::optional<Instant> input_frame_start;
  std::optional<Instant> slow_window_start;
  std::uint32_t slow_reports = 0;
  rollup::Table rollup_table;
  std::set<std::uint64_t> slow_signatures;
  std::uint16_t frame_commit_why = 0;
  std::uint16_t commit_why_now = 0;
};

}  // namespace kelp::windows
