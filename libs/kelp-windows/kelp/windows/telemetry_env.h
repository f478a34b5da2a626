#pragma once
// The telemetry side of a real window: whether interaction telemetry is on
// for the process (`KELP_PERF`, else an OTLP collector configured), the
// clock readings of the UI thread, the run-queue sample, and the exporter's
// send functions, either of which may be empty (the message is dropped).

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "kelp/windows/host_timing.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::windows {

// Where a window's telemetry messages go.
struct TelemetrySenders {
  std::function<void(InteractionReport)> report;
  std::function<void(RollupBatch)> rollup;
};

// "1" (blanks around it allowed) turns telemetry on and "0" off; any other
// `KELP_PERF` leaves the choice to whether the OTLP endpoint names a
// loopback collector.
bool telemetry_wanted(std::optional<std::string_view> kelp_perf, std::optional<std::string_view> otlp_endpoint);

// The system is overloaded when the one-minute load average is at least the
// number of processors (1 when unknown); an unreadable load average is not.
bool overloaded(std::optional<double> load_average, unsigned processors);

class ProcessTelemetry final : public TelemetryEnv {
 public:
  explicit ProcessTelemetry(TelemetrySenders senders) : senders_(std::move(senders)) {}
  Instant now() override;
  double thread_cpu_ms() override;
  bool overloaded() override;
  void send_rollup(RollupBatch batch) override;
  bool telemetry_wanted() override;
  void send_report(InteractionReport report) override;
  void flush() override;

 private:
  TelemetrySenders senders_;
};

// Gives `rt` a host clock that stamps its frames and times its interactions
// when its timing is the window services' plain one.
void install_host_timing(runtime::Runtime& rt, TelemetrySenders senders);

}  // namespace kelp::windows
