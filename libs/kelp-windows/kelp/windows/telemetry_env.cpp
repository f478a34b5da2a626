#include "kelp/windows/telemetry_env.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "base/environment.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/frame_timing.h"

namespace kelp::windows {
namespace {

std::optional<double> one_minute_load() {
  double load[1] = {};
  if (getloadavg(load, 1) != 1) return std::nullopt;
  return load[0];
}

// The load average is read at most once every five seconds for the process.
bool sampled_overloaded(Instant now) {
  static std::mutex mutex;
  static std::optional<Instant> taken;
  static bool answer = false;
  const std::lock_guard lock(mutex);
  if (!taken || now - *taken >= std::chrono::seconds(5)) {
    answer = overloaded(one_minute_load(), std::thread::hardware_concurrency());
    taken = now;
  }
  return answer;
}

}  // namespace

bool telemetry_wanted(std::optional<std::string_view> kelp_perf, std::optional<std::string_view> otlp_endpoint) {
  if (kelp_perf == "1") return true;
  if (kelp_perf == "0") return false;
  return otlp_endpoint && !otlp_endpoint->empty();
}

bool overloaded(std::optional<double> load_average, unsigned processors) {
  if (!load_average) return false;
  return *load_average >= static_cast<double>(processors == 0 ? 1 : processors);
}

Instant ProcessTelemetry::now() { return runtime::timing::monotonic_now(); }

double ProcessTelemetry::thread_cpu_ms() { return read_thread_cpu_ms(); }

bool ProcessTelemetry::overloaded() { return sampled_overloaded(now()); }

void ProcessTelemetry::send_rollup(RollupBatch batch) {
  if (senders_.rollup) senders_.rollup(std::move(batch));
}

bool ProcessTelemetry::telemetry_wanted() {
  return windows::telemetry_wanted(base::environment_variable("KELP_PERF"),
                                   base::environment_variable("OTEL_EXPORTER_OTLP_ENDPOINT"));
}

void ProcessTelemetry::send_report(InteractionReport report) {
  if (senders_.report) senders_.report(std::move(report));
}

void install_host_timing(runtime::Runtime& rt, TelemetrySenders senders) {
  // A timing service of the caller's own (a test's, a host clock already in
  // place) stays; the window services' plain one gains the clock.
  if (const runtime::FrameTiming* timing = rt.services.timing.get();
      timing != nullptr && typeid(*timing) != typeid(runtime::RuntimeTiming)) {
    return;
  }
  rt.services.timing = std::make_unique<HostTiming>(std::make_unique<ProcessTelemetry>(std::move(senders)));
}

}  // namespace kelp::windows
