// Talvo's pill as the application declares it, on a private X server with the
// GPU renderer: from the moment the shortcut's press reached the controller
// (it publishes the recording phase to the windows) to the first pixels of
// the pill's answer on the display, read back from the X server by another
// client, not counted by the renderer. The time is that of the first change
// of the screen over the pill's window; the counters give the medians of the
// rounds: `first_pixels_ms` to that change, `bars_ms` until the screen shows
// the seven level bars of a recording. The goal is one frame at 60 Hz (16.7 ms).
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "main/app/app_windows.h"
#include "main/testing/pill_screen.h"
#include "pill/pill.h"

namespace {

using Clock = std::chrono::steady_clock;
using talvo::main_window::ControllerFacts;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

ControllerFacts facts(talvo::main_window::Phase phase) {
  ControllerFacts f;
  f.auth = talvo::main_window::Auth::SignedIn;
  f.client_ready = true;
  f.phase = phase;
  return f;
}

// Reads the screen over the pill's window on a connection and a thread of its
// own, as fast as the X server answers, and notes when it first differs from a
// reference shot and when it first shows the seven bars.
class ScreenWatch {
 public:
  ScreenWatch() : c_(xcb_connect(nullptr, nullptr)), root_(xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root) {}
  ~ScreenWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  std::optional<talvo::main::testing::PillShot> shot() const {
    const std::optional<talvo::main::testing::PillWindow> pill = talvo::main::testing::find_pill_window(c_, root_);
    return pill ? talvo::main::testing::x11_shot(c_, root_, *pill) : std::nullopt;
  }

  // Starts watching against `reference`.
  void start(talvo::main::testing::PillShot reference) {
    changed_ = bars_ = false;
    thread_ = std::thread([this, reference = std::move(reference)] {
      while (!stop_ && !bars_) {
        const std::optional<talvo::main::testing::PillShot> now = shot();
        if (!now) continue;
        const Clock::time_point at = Clock::now();
        if (!changed_ && now->image.pixels != reference.image.pixels) {
          changed_at_ = at;
          changed_ = true;
        }
        if (talvo::main::testing::look_of(*now).recording()) {
          bars_at_ = at;
          bars_ = true;
        }
      }
    });
  }
  bool done() const { return bars_; }
  // Ends the watch; the instants of the first change and of the bars.
  std::pair<Clock::time_point, Clock::time_point> finish() {
    thread_.join();
    return {changed_at_, bars_at_};
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_;
  std::thread thread_;
  std::atomic<bool> stop_ = false, changed_ = false, bars_ = false;
  Clock::time_point changed_at_, bars_at_;
};

void BM_PressToPillPixelsOnScreen(benchmark::State& state) {
  auto hub = std::make_shared<talvo::main::controller::WindowHub>(kelp::windows::AppHandle());
  hub->publish(facts(talvo::main_window::Phase::Idle), std::nullopt);
  kelp::windows::overlay::testing::OverlayRun run(talvo::main::pill_overlay_spec(hub));
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  kelp::windows::overlay::OverlayHost& host = run.host();
  run.handle().show();
  ScreenWatch watch;
  const auto at_rest = [&] {
    const std::optional<talvo::main::testing::PillShot> s = watch.shot();
    return s && talvo::main::testing::look_of(*s).rest();
  };
  if (!run.until([&] { return host.shown() && host.idle() && at_rest(); })) {
    state.SkipWithError("the pill never showed its rest on the screen");
    return;
  }
  std::vector<double> first_pixels, bars_shown;
  for (auto _ : state) {
    hub->publish(facts(talvo::main_window::Phase::Idle), std::nullopt);
    // The rest shown again, and the pill idle: nothing of the last round is still on its way.
    run.until([&] { return host.idle() && at_rest(); });
    watch.start(*watch.shot());
    const Clock::time_point pressed = Clock::now();
    hub->publish(facts(talvo::main_window::Phase::Recording), std::nullopt);
    run.until([&] { return watch.done(); });
    const auto [changed, bars] = watch.finish();
    state.SetIterationTime(std::chrono::duration<double>(changed - pressed).count());
    first_pixels.push_back(std::chrono::duration<double, std::milli>(changed - pressed).count());
    bars_shown.push_back(std::chrono::duration<double, std::milli>(bars - pressed).count());
  }
  state.counters["first_pixels_ms"] = median(first_pixels);
  state.counters["bars_ms"] = median(bars_shown);
}
BENCHMARK(BM_PressToPillPixelsOnScreen)->Unit(benchmark::kMillisecond)->Iterations(41)->UseManualTime();

}  // namespace
