/*
 * Passes spans from text contexts to one process-wide receiver, looked up for each span, so a
 * receiver set later also reaches sinks made earlier.
 */
#include "kelp/text/trace_span.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace kelp::text {
namespace {

std::mutex receiver_mutex;
std::shared_ptr<const SpanSink> receiver;

}  // namespace

bool telemetry_enabled() {
  const char* v = std::getenv("KELP_PERF");
  return v && std::strcmp(v, "1") == 0;
}

void set_span_receiver(SpanSink r) {
  std::lock_guard lock(receiver_mutex);
  receiver = r ? std::make_shared<const SpanSink>(std::move(r)) : nullptr;
}

SpanSink span_sink_for_context() {
  if (!telemetry_enabled()) return {};
  return [](const TraceSpan& span) {
    std::shared_ptr<const SpanSink> r;
    {
      // The lock covers only the copy, so a receiver may replace itself while running without
      // deadlock.
      std::lock_guard lock(receiver_mutex);
      r = receiver;
    }
    if (r) (*r)(span);
  };
}

}  // namespace kelp::text
