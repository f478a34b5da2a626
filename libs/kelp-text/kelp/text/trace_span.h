#pragma once
// The text layer's tracing span: one record per layout call with its name, start,
// duration and a few numeric fields, handed to a sink. The sink is empty unless
// performance telemetry is on (KELP_PERF=1), so that a call without telemetry reads no
// clock and builds no record.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelp::text {

struct TraceSpan {
  std::string_view name;
  std::chrono::steady_clock::time_point start;
  std::chrono::nanoseconds duration{0};
  std::vector<std::pair<std::string_view, std::uint64_t>> fields;

  // The value of a field; nothing when the span has none of that name.
  const std::uint64_t* field(std::string_view key) const {
    for (const auto& [k, v] : fields) {
      if (k == key) return &v;
    }
    return nullptr;
  }
};

using SpanSink = std::function<void(const TraceSpan&)>;

// Performance telemetry is on when KELP_PERF is "1".
bool telemetry_enabled();

// The process-wide receiver of text spans, installed by the telemetry exporter; an empty
// function removes it.
void set_span_receiver(SpanSink receiver);

// The sink a new text context takes: empty when telemetry is off, else one that forwards
// to the receiver installed at the time of the span.
SpanSink span_sink_for_context();

}  // namespace kelp::text
