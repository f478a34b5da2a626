// Interaction telemetry's two costs. Encoding: 1,000 interactions (each a
// parent span with its four children) written as one OTLP JSON request, as
// the exporter thread does per batch. Hand-off: what the UI thread pays per
// reported interaction, turning the host clock's closed interaction into a
// record and moving it into the exporter's channel (goal: under 5 µs; the
// encoding and the HTTP request happen on the exporter's own thread, which
// here posts to a loopback port where nothing listens).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/interaction/otlp_json.h"
#include "kelp/tooling/interaction/window_records.h"

namespace {

using namespace kelp::tooling::interaction;
using namespace std::chrono_literals;

std::vector<InteractionRecord> thousand_interactions() {
  const auto route = std::make_shared<const std::string>("main/settings/audio/devices");
  const auto control = std::make_shared<const std::string>("devices/row-*/toggle");
  const auto rebuilt = std::make_shared<const std::string>("devices/list");
  std::vector<InteractionRecord> records(1000);
  const Instant t0 = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < records.size(); ++i) {
    InteractionRecord& r = records[i];
    r.input = t0 + std::chrono::milliseconds(i * 20);
    r.handle_start = r.input + 1ms;
    r.update_end = r.input + 4ms;
    r.encode_end = r.input + 5ms;
    r.present = r.input + 14ms;
    r.route = route;
    r.control = control;
    r.action = "press";
    r.handler_ms = 0.4;
    r.view_ms = 0.8;
    r.commit_ms = 0.6;
    r.layout_ms = 0.9;
    r.paint_ms = 0.7;
    r.nodes = 1234;
    r.reused_nodes = 1100;
    r.commits = 1;
    r.commit_why = 0b10;
    r.rebuilt = {{rebuilt, 12}};
    r.cpu_ms = 3.2;
  }
  return records;
}

void BM_EncodeThousandInteractions(benchmark::State& state) {
  const std::vector<InteractionRecord> records = thousand_interactions();
  const json::Value resource = exporter::resource_json();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<json::Value> spans;
    spans.reserve(records.size() * 5);
    for (const InteractionRecord& r : records) {
      for (json::Value& s : exporter::interaction_span(r)) spans.push_back(std::move(s));
    }
    const std::string body = exporter::request_json(resource, std::move(spans));
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
  state.counters["us_per_interaction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_EncodeThousandInteractions)->Unit(benchmark::kMillisecond);

kelp::windows::InteractionReport closed_interaction() {
  kelp::windows::InteractionReport report;
  const Instant t0 = std::chrono::steady_clock::now();
  report.closed.span.input_start = t0;
  report.closed.span.frame_input_start = t0 + 1ms;
  report.closed.span.label.route = {.text = std::make_shared<const std::string>("main/settings"), .hash = 1};
  report.closed.span.label.control = {.text = std::make_shared<const std::string>("toggle"), .hash = 2};
  report.closed.span.label.action = "press";
  report.closed.span.cpu_used_ms = 2.5;
  report.closed.frame_end = t0 + 5ms;
  report.closed.presented_at = t0 + 14ms;
  report.closed.phase_ms = {0.5, 0.6, 0.7, 0.1, 0.8, 0.2};
  report.summary.nodes = 1234;
  report.summary.rebuilt = {{{.text = std::make_shared<const std::string>("list"), .hash = 3}, 12}};
  return report;
}

void BM_ExporterHandOffOnTheUiThread(benchmark::State& state) {
  // Telemetry on, toward a loopback port with no collector: the exporter
  // thread's posts fail at once and the batches are dropped.
  setenv("KELP_PERF", "1", 1);
  setenv("OTEL_EXPORTER_OTLP_ENDPOINT", "http://127.0.0.1:9", 1);
  exporter::configure(true);
  const kelp::windows::TelemetrySenders senders = exporter::exporter_senders();
  const kelp::windows::InteractionReport report = closed_interaction();
  for (auto _ : state) senders.report(report);
  state.SetItemsProcessed(state.iterations());
  exporter::flush(std::chrono::seconds(5));
}
BENCHMARK(BM_ExporterHandOffOnTheUiThread)->Unit(benchmark::kMicrosecond);

}  // namespace
