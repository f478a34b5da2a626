// The application handle's road on a private X server: four threads post
// messages through `AppHandle::send` while the windowed run's UI thread
// sleeps; each message notes how long after its posting the main window's
// pump ran it. Counters: the median and the 99th percentile of that latency,
// in microseconds, with the main window hidden (no frames) and shown (each
// pump that changed the state asks for a frame, drawn on lavapipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/app/app_handle.h"
#include "kelp/windows/run.h"

namespace {

using namespace kelp;
using InboxClock = std::chrono::steady_clock;

constexpr int kInboxProducers = 4;
constexpr int kInboxMessagesEach = 500;
// Between two posts of one producer: the UI thread goes back to sleep in between.
constexpr auto kInboxPace = std::chrono::microseconds(200);

struct InboxBenchState {
  int count = 0;
};

el::El inbox_view(el::StateRef state) {
  const int count = state.as<InboxBenchState>().count;
  return el::El::column()
      .key("app")
      .padding(16)
      .background({1, 1, 1, 1})
      .child(el::El::text(std::to_string(count)).key("count").color({0.1f, 0.1f, 0.2f, 1}));
}

windows::WindowSpec inbox_spec(bool shown) {
  windows::WindowSpec s;
  s.key = "main";
  s.title = "inbox bench";
  s.size = {320, 200};
  s.visible = shown;
  s.make_runtime = [](windows::Points size, float scale, bool dark) {
    auto rt = std::make_unique<runtime::Runtime>(
        runtime::WindowDescription{}, inbox_view, runtime::app_state(InboxBenchState{}), dark,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), size.width,
        size.height, scale, runtime::paint::window_services());
    rt->start_instant = InboxClock::now();
    return rt;
  };
  return s;
}

talvo::fixtures::Xvfb& inbox_server() {
  static talvo::fixtures::Xvfb xvfb;
  static const std::string failure = xvfb.start();
  if (!failure.empty()) std::fprintf(stderr, "app_inbox_bench: %s\n", failure.c_str());
  return xvfb;
}

// One windowed run fed by the producers; the latencies of every message, in microseconds.
std::vector<double> inbox_run(bool shown) {
  const windows::AppHandle app;
  auto latencies = std::make_shared<std::vector<double>>();
  latencies->reserve(kInboxProducers * kInboxMessagesEach);
  std::latch go(1);
  std::vector<std::jthread> producers;
  for (int p = 0; p < kInboxProducers; ++p) {
    producers.emplace_back([&] {
      go.wait();
      for (int n = 0; n < kInboxMessagesEach; ++n) {
        const InboxClock::time_point sent = InboxClock::now();
        app.send([sent, latencies, shared = app.weak()](const el::HandlerStates& states, runtime::Tx&) {
          const auto waited = std::chrono::duration<double, std::micro>(InboxClock::now() - sent);
          latencies->push_back(waited.count());
          states.get<InboxBenchState>().count += 1;
          if (latencies->size() == kInboxProducers * kInboxMessagesEach) shared.lock()->request_quit();
          return true;
        });
        std::this_thread::sleep_for(kInboxPace);
      }
    });
  }
  app.send([&go](const el::HandlerStates&, runtime::Tx&) {
    go.count_down();
    return false;
  });
  std::vector<windows::WindowSpec> windows;
  windows.push_back(inbox_spec(shown));
  const auto ran = windows::run_windows(std::move(windows), nullptr, app);
  if (!ran) std::fprintf(stderr, "app_inbox_bench: %s\n", ran.error().message().c_str());
  producers.clear();
  return std::move(*latencies);
}

double inbox_quantile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

void BM_SendToHandling(benchmark::State& state) {
  inbox_server();
  const bool shown = state.range(0) != 0;
  std::vector<double> all;
  for (auto _ : state) {
    std::vector<double> run = inbox_run(shown);
    all.insert(all.end(), run.begin(), run.end());
  }
  state.counters["median_us"] = inbox_quantile(all, 0.5);
  state.counters["p99_us"] = inbox_quantile(all, 0.99);
  state.counters["messages"] = static_cast<double>(all.size());
}
BENCHMARK(BM_SendToHandling)->ArgName("shown")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
