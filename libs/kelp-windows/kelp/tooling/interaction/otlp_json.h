#pragma once
// The OTLP trace export request ("resourceSpans") that the exporter posts:
// one resource, the scope "kelp.interaction", and the spans of interactions
// (with their queue, update, encode and present children), frames and
// rollup entries. Compact JSON with every object's members in ascending key
// order; integers as decimal strings, milliseconds to three decimals.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "kelp/tooling/interaction/records.h"

namespace kelp::tooling::interaction::exporter {

// round(x * 1000) / 1000, halves away from zero.
double round_ms(double ms);
// Milliseconds from `from` to `to`, 0 when `to` is earlier.
double span_ms(Instant from, Instant to);

// A fresh, effectively random id, never 0.
std::uint64_t new_id();

json::Value attribute_json(std::string key, json::Value value);
struct SpanIds {
  std::uint64_t trace_hi = 0;
  std::uint64_t trace_lo = 0;
  std::uint64_t span = 0;
  std::optional<std::uint64_t> parent;
};
json::Value span_json(const SpanIds& ids, std::string name, Instant start, Instant end, json::Value::Array attributes);

// "service.name", "process.pid", "kelp.version".
json::Value resource_json();
// The service name: OTEL_SERVICE_NAME, else the executable's stem, else "kelp-app".
std::string service_name(std::optional<std::string_view> otel_service_name, std::optional<std::string_view> executable);

void samples(const SampleSummary& summary, json::Value::Array& attributes);
std::vector<json::Value> interaction_span(const InteractionRecord& record);
json::Value frame_span(const FrameRecord& record);
json::Value rollup_span(const RollupEntry& entry, Instant window_start, Instant window_end);

std::string request_json(const json::Value& resource, std::vector<json::Value> spans);

}  // namespace kelp::tooling::interaction::exporter
