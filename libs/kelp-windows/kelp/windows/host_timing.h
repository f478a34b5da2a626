#pragma once
// A window's interaction telemetry, as its runtime's frame timing: the
// window's host clock stamps every frame, takes each handled input event of
// the frame, and ends the interaction at the frame's present (or, failing
// that, at the next frame's start). A closed interaction that is to be
// reported is summarised against the window's nodes and handed to the
// exporter; the rollups go there too, and a clock that goes away hands its
// open rollup over at once.

#include <cstdint>
#include <memory>

#include "kelp/runtime/interaction/summary.h"
#include "kelp/runtime/timing/frame_timing.h"
#include "kelp/runtime/timing/interaction_sink.h"
#include "kelp/windows/host_clock.h"

namespace kelp::windows {

// A reported interaction as the exporter sends it: the clock's record and the
// summary of the window's nodes.
struct InteractionReport {
  ClosedInteraction closed;
  runtime::interaction::InteractionSummary summary;
};

// The exporter's side of the hand-off, beside the clock readings.
class TelemetryEnv : public ClockEnv {
 public:
  // Whether interaction telemetry is on; asked once for the process.
  virtual bool telemetry_wanted() = 0;
  virtual void send_report(InteractionReport report) = 0;
  // Waits, within a bound, for the exporter to post what it was sent.
  virtual void flush() = 0;
};

class HostTiming final : public runtime::RuntimeTiming, public runtime::timing::InteractionSink {
 public:
  explicit HostTiming(std::unique_ptr<TelemetryEnv> env) : env_(std::move(env)) {}
  // The open rollup goes to the exporter without waiting for its period.
  ~HostTiming() override;
  HostTiming(const HostTiming&) = delete;
  HostTiming& operator=(const HostTiming&) = delete;

  bool telemetry_on() override;
  void frame_start(runtime::Runtime& rt, bool events_pending) override;
  void record_reasons(runtime::Runtime& rt, std::uint16_t reasons) override;
  void frame_end(runtime::Runtime& rt, std::uint32_t text_layouts, std::size_t nodes) override;
  void begin_interaction(runtime::Runtime& rt, const InteractionLabel& label, Instant start,
                         double duration_ms) override;
  // The window host presented the runtime's frame at `at`; the interaction
  // that frame ended, when telemetry is on and one was open.
  std::optional<ClosedInteraction> frame_presented(runtime::Runtime& rt, Instant at);
  // Closes the interaction still open, starts the clock again, sends the
  // closed interaction and the open rollup at once, then flushes the exporter.
  void interaction_checkpoint(runtime::Runtime& rt) override;

  const HostClock& clock() const { return clock_; }
  HostClock& clock() { return clock_; }

 private:
  void close(runtime::Runtime& rt, const ClosedInteraction& closed);
  void report(runtime::Runtime& rt, const ClosedInteraction& closed);

  std::unique_ptr<TelemetryEnv> env_;
  HostClock clock_;
};

}  // namespace kelp::windows
