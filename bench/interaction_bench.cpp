// kelp's frame measurement and interaction telemetry on the UI thread: a phase
// timer with nothing collecting and with interaction timing open, naming an
// interaction on an element seen before (heap blocks counted: none expected),
// and pushing into the bounded interaction log.
#include <benchmark/benchmark.h>

#include <string>

#include "base/testing/counting_new.h"
#include "kelp/runtime/interaction/log.h"
#include "kelp/runtime/interaction/names.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace {

using namespace kelp::runtime;

void BM_PhaseTimer(benchmark::State& state) {
  timing::thread_timing() = timing::ThreadTiming{.frame_timing_on = state.range(0) != 0};
  for (auto _ : state) {
    const timing::PhaseTimer t = timing::PhaseTimer::start(timing::Phase::Layout);
    benchmark::DoNotOptimize(&t);
  }
  benchmark::DoNotOptimize(timing::frame_phase_ms()[2]);
  timing::thread_timing() = timing::ThreadTiming{};
}
BENCHMARK(BM_PhaseTimer)->Arg(0)->Arg(1);

void BM_KnownControlName(benchmark::State& state) {
  interaction::names::NameInterner names;
  names.control_name_arc("app/main/settings/#4/row-17/toggle", "app/confirm");  // seen before
  const std::size_t before = bench_support::heap_blocks();
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.control_name_arc("app/main/settings/#4/row-17/toggle", "app/confirm"));
  }
  state.counters["heap_blocks_per_name"] = benchmark::Counter(
      static_cast<double>(bench_support::heap_blocks() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KnownControlName);

void BM_InteractionLogPush(benchmark::State& state) {
  interaction::InteractionLog log;
  const std::string line = "default app/main/settings/save";
  for (auto _ : state) log.push(line);
  benchmark::DoNotOptimize(log.size());
}
BENCHMARK(BM_InteractionLogPush);

}  // namespace
