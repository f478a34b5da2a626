#include "main/app/build_app.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>

#include "audio/speech_check.h"
#include "corrections/correction_watch.h"
#include "history/local_store.h"
#include "kelp/dirs/dirs.h"
#include "kelp/gpu/vk/pipeline_cache.h"
#include "kelp/gpu/warm_up.h"
#include "latency/log.h"
#include "main/app/app_windows.h"
#include "main/app/window_bridge.h"
#include "main/controller/controller.h"
#include "main/controller/window_facts.h"
#include "main/controller/workers.h"
#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/linux_wayland/shortcuts/global_shortcuts.h"
#include "platform/session.h"
#include "recordings/recordings.h"
#include "shortcut/hotkey_listener.h"
#include "sounds/player.h"
#include "speech/detector.h"
#include "tray/tray_menu.h"
#include "updates/updates.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
constexpr auto kTick = 33ms;
// The format the windows draw in: the first sRGB format the desktops' surfaces offer.
constexpr kelp::gpu::vk::TextureFormat kWindowFormat = kelp::gpu::vk::TextureFormat::Bgra8UnormSrgb;

// Set from signal handlers and other threads: lock-free atomics are safe in both.
std::atomic<bool> g_stop_signal{false};
std::atomic<int> g_wake_fd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void on_stop_signal(int) { end_session(); }

// SIGINT and SIGTERM end the loop like Quit, so the store is flushed and the lock released.
void install_stop_signals() {
  struct sigaction action{};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Sleeps the whole period even when signals interrupt it.
void sleep_full(std::chrono::steady_clock::duration period) {
  const auto until = std::chrono::steady_clock::now() + period;
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

// When the loop next has to poll without being woken: at the next 33 ms tick
// while something time-driven is pending, else at the store's next timed
// work; none while only an event can change anything.
std::optional<controller::Instant> next_turn(const controller::Controller& controller,
                                             const history::LocalStore& store,
                                             std::optional<controller::Instant>& next_tick) {
  const controller::Instant now = controller::MonoClock::now();
  if (!controller.wants_tick()) next_tick.reset();
  else if (!next_tick || *next_tick <= now) next_tick = now + kTick;
  const std::optional<controller::Instant> due = store.next_due();
  if (!next_tick) return due;
  if (!due) return next_tick;
  return std::min(*next_tick, *due);
}

// Hands the windows what changed in a turn, and shows the main window when
// the controller asked for it since the last turn.
class FactsPublisher {
 public:
  void publish(const controller::Controller& controller, const history::LocalStore& store, WindowBridge& bridge,
               const kelp::windows::AppHandle& window_app) {
    bridge.set_tray(controller.tray.has_value());
    std::optional<main_window::StoreFacts> records;
    if (store.revision() != revision_ || store.loading() != loading_) {
      revision_ = store.revision();
      loading_ = store.loading();
      records = controller::store_facts(store);
    }
    bridge.publish(controller::controller_facts(controller), std::move(records));
    if (controller.main_window_requests != shown_requests_) {
      shown_requests_ = controller.main_window_requests;
      window_app.activate();
    }
  }

 private:
  std::uint64_t revision_ = ~std::uint64_t{0};
  bool loading_ = true;
  std::uint64_t shown_requests_ = 0;
};

}  // namespace

void end_session() {
  g_stop_signal = true;
  // The loop may sleep with no time limit: wake it (write is async-signal-safe).
  const std::uint64_t one = 1;
  if (const int fd = g_wake_fd; fd >= 0) (void)!::write(fd, &one, sizeof one);
}

AppExit build_app(bool inspect) {
  // The GPU starts while the state and the workers are made: the drivers load, and the
  // device and pipelines the windows draw with are made, the pipelines from the compiled
  // ones kept in the application's cache folder, so that a start after the first finds
  // them compiled.
  std::optional<kelp::gpu::GpuWarmUp> gpu_start;
  if (app_windows_enabled()) {
    if (const std::optional<kelp::dirs::AppDirs> dirs = kelp::dirs::resolve()) {
      kelp::gpu::vk::set_pipeline_cache_folder(dirs->cache / "talvo");
    }
    gpu_start.emplace(kWindowFormat);
  }
  // Every thread posts through the application's handle; the loop below
  // sleeps on the eventfd its waker writes.
  const kelp::windows::AppHandle app;
  const controller::LoopWake loop_wake(app);
  g_wake_fd = loop_wake.fd();
  install_stop_signals();
  auto store = std::make_shared<history::LocalStore>(history::LocalStore::start());
  const auto wake = [weak_app = app.weak()] {
    if (auto shared = weak_app.lock()) shared->wake();
  };
  tray::on_tray_event(wake);
  updates::on_pending_update(wake);

  controller::spawn_detached([] {
    while (true) {
      recordings::expire_recordings();
      sleep_full(recordings::kCleanerPeriod);
    }
  });

  auto [hotkey_tx, hotkey_rx] = base::channel<shortcut::HotkeyEvent>();
  if (platform::session_is_wayland()) platform::install_portal_shortcuts();
  shortcut::HotkeyListener listener =
      shortcut::spawn_push_to_talk_thread(std::move(hotkey_tx), shortcut::Shortcut::default_shortcut());

  speech::start_speech_detector();
  base::Sender<sounds::CueKind> cues = sounds::start_sound_player();
  corrections::CorrectionWatch watch = corrections::start_correction_watch();
  latency::LatencyLog latency = latency::start_latency_writer();

  controller::Controller controller(controller::ControllerParts{
      std::move(cues), std::move(hotkey_rx), std::move(listener), std::move(watch), std::move(latency), store, app});
  controller.init_api_client();

  if (inspect) controller::post(app, controller::app_message::ShowMainWindow{});

  // The windows run on their own thread and see the controller through the bridge.
  auto bridge = std::make_shared<WindowBridge>(app);
  const kelp::windows::AppHandle window_app;
  std::optional<AppWindows> windows;
  // A display that goes away takes the window, the shortcut and the tray with
  // it: the application leaves as at the end of the session.
  if (app_windows_enabled()) windows.emplace(bridge, window_app, end_session);
  FactsPublisher publisher;

  // The UI thread's loop: a turn whenever a worker, the store, the tray or a
  // signal wakes it, and every 33 ms while something time-driven is pending.
  std::optional<controller::Instant> next_tick;
  while (!app.shared().quitting()) {
    if (g_stop_signal) {
      controller.quit();
      break;
    }
    controller::run_messages(app, controller);
    controller.poll();
    if (app.shared().quitting()) break;
    publisher.publish(controller, *store, *bridge, window_app);
    loop_wake.wait(next_turn(controller, *store, next_tick));
  }
  g_wake_fd = -1;
  windows.reset();

  // Everything changed so far reaches the disk before the lock is let go.
  store->flush();
  // A clipboard restored after a paste is served by this process; a running
  // clipboard manager keeps it once the process is gone.
  (void)platform::hand_clipboard_to_manager();
  return AppExit{controller.restart_requested};
}

}  // namespace talvo::main
