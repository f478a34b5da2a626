// The application handle's road on a private X server: once the main window
// runs, four threads post messages through `AppHandle::send` while the
// windowed run's UI thread sleeps; each message notes how long after its
// posting the main window's pump ran it. Counters: the median and the 99th percentile of that latency,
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
#include "kelp/platform/event_loop.h"
#include "kelp/windows/run.h"
#include "kelp/windows/window/host.h"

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

// The windowed run's loop pumped on this thread: the registry, the runner and
// the application whose inbox the main window runs.
struct InboxRun {
  explicit InboxRun(bool shown, windows::AppHandle handle)
      : shown_window(shown), app(*loop, std::move(handle)) {}
  bool shown_window;
  std::unique_ptr<platform::EventLoop> loop = std::move(*platform::create_event_loop());
  windows::LoopAppHandle app;
  windows::PlainRegistryServices services;
  windows::Windows registry{[shown = shown_window](windows::StartContext& c) {
                              c.windows.push_back(std::make_unique<windows::WindowDeclaration>(inbox_spec(shown)));
                            },
                            std::make_unique<windows::PlainAppData>(), app, services};
  windows::Runner runner{registry, *loop, app.take_receiver()};

  windows::WindowHost* host() const { return dynamic_cast<windows::WindowHost*>(registry.host(0)); }
  // A shown window has presented its first frame; a hidden one has started.
  bool ready() const {
    const windows::WindowHost* h = host();
    return h && (!shown_window || (h->launched() && h->idle()));
  }
  // Until `done`, or until the loop ended (a quit).
  template <class Done>
  bool pump_until(Done done) {
    while (!done()) {
      if (loop->pump(runner, std::chrono::milliseconds(100)) == platform::PumpStatus::Exited) return false;
    }
    return true;
  }
};

// Producers start once the main window is ready, so that the figures are
// those of a running window and not of its start; the latencies of every
// message, in microseconds.
std::vector<double> inbox_run(bool shown) {
  const windows::AppHandle app;
  auto latencies = std::make_shared<std::vector<double>>();
  latencies->reserve(kInboxProducers * kInboxMessagesEach);
  InboxRun run(shown, app);
  run.pump_until([&] { return run.ready(); });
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
  go.count_down();
  // The last message's quit ends the loop.
  run.pump_until([] { return false; });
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
