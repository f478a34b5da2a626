#include "kelp/windows/telemetry_env.h"

#include <typeinfo>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/frame_timing.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/interaction/window_records.h"
#include "kelp/tooling/perf_warn/runq.h"

namespace kelp::windows {

bool telemetry_wanted(std::optional<std::string_view> kelp_perf, std::optional<std::string_view> otlp_endpoint) {
  return tooling::interaction::exporter::decide(kelp_perf, otlp_endpoint, false).has_value();
}

bool overloaded(std::optional<double> load_average, unsigned processors) {
  if (!load_average) return false;
  return *load_average >= static_cast<double>(processors == 0 ? 1 : processors);
}

Instant ProcessTelemetry::now() { return runtime::timing::monotonic_now(); }

double ProcessTelemetry::thread_cpu_ms() { return read_thread_cpu_ms(); }

bool ProcessTelemetry::overloaded() { return tooling::perf_warn::runq::sample(); }

void ProcessTelemetry::send_rollup(RollupBatch batch) {
  if (senders_.rollup) senders_.rollup(std::move(batch));
}

// The runtime keeps the answer for the process; deciding stores the collector.
bool ProcessTelemetry::telemetry_wanted() { return tooling::interaction::exporter::configure(false); }

void ProcessTelemetry::send_report(InteractionReport report) {
  if (senders_.report) senders_.report(std::move(report));
}

void ProcessTelemetry::flush() { tooling::interaction::exporter::flush(); }

void install_host_timing(runtime::Runtime& rt, TelemetrySenders senders) {
  // A timing service of the caller's own (a test's, a host clock already in
  // place) stays; the window services' plain one gains the clock.
  if (const runtime::FrameTiming* timing = rt.services.timing.get();
      timing != nullptr && typeid(*timing) != typeid(runtime::RuntimeTiming)) {
    return;
  }
  // A host that names no senders of its own reports to the process's exporter.
  if (!senders.report && !senders.rollup) senders = tooling::interaction::exporter::exporter_senders();
  rt.services.timing = std::make_unique<HostTiming>(std::make_unique<ProcessTelemetry>(std::move(senders)));
}

}  // namespace kelp::windows
