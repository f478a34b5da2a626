#include "main/app/build_app.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "audio/capture_ahead.h"
#include "audio/speech_check.h"
#include "corrections/correction_watch.h"
#include "history/local_store.h"
#include "kelp/app/app.h"
#include "kelp/dirs/dirs.h"
#include "kelp/gpu/vk/pipeline_cache.h"
#include "kelp/gpu/warm_up.h"
#include "kelp/text/fonts.h"
#include "kelp/tooling/args_parse.h"
#include "kelp/windows/app_id.h"
#include "kelp/windows/window/host.h"
#include "latency/log.h"
#include "main/app/app_windows.h"
#include "main/app/tick_thread.h"
#include "main/modes/modes.h"
#include "main/controller/controller.h"
#include "main/controller/controller_cell.h"
#include "main/controller/window_hub.h"
#include "main/controller/workers.h"
#include "main_window/timed_work.h"
#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/linux_wayland/portal_client.h"
#include "platform/linux_wayland/shortcuts/global_shortcuts.h"
#include "platform/session.h"
#include "recordings/recordings.h"
#include "shortcut/hotkey_listener.h"
#include "shortcut/press_hook.h"
#include "sounds/player.h"
#include "speech/detector.h"
#include "tray/tray_menu.h"
#include "updates/updates.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
// The format the windows draw in: the first sRGB format the desktops' surfaces offer.
constexpr kelp::gpu::vk::TextureFormat kWindowFormat = kelp::gpu::vk::TextureFormat::Bgra8UnormSrgb;

// Set from signal handlers and other threads: lock-free atomics are safe in both.
std::atomic<bool> g_stop_signal{false};
std::atomic<int> g_wake_fd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void on_stop_signal(int) { end_session(); }

// SIGINT and SIGTERM end the loop like Quit, so the store is flushed and the lock released.
void install_stop_signals() {
  struct sigaction action {};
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

// When the loop without windows next has to poll without being woken: at the
// next tick while something time-driven is pending, else at the store's next
// timed work; none while only an event can change anything.
std::optional<controller::Instant> next_turn(const controller::Controller& controller,
                                             std::optional<controller::Instant>& next_tick) {
  const controller::Instant now = controller::MonoClock::now();
  const main_window::TimedWork work = controller.timed_work();
  if (!work.ticking)
    next_tick.reset();
  else if (!next_tick || *next_tick <= now)
    next_tick = now + kTickPeriod;
  return work.due_by(next_tick).due;
}

// The loop of a run without windows (the test program's, or a desktop that
// gave no window): the inbox, then a poll, whenever something wakes it and
// every tick while something time-driven is pending.
void run_without_windows(const kelp::windows::AppHandle& app, controller::ControllerCell& cell) {
  const controller::LoopWake loop_wake(app);
  g_wake_fd = loop_wake.fd();
  std::optional<controller::Instant> next_tick;
  while (!app.shared().quitting()) {
    const controller::ControllerCell::Write controller = cell.borrow_mut();
    if (g_stop_signal) {
      controller->quit();
      break;
    }
    controller::run_messages(app, *controller);
    controller->poll();
    if (app.shared().quitting()) break;
    const std::optional<controller::Instant> until = next_turn(*controller, next_tick);
    loop_wake.wait(until);
  }
  g_wake_fd = -1;
}

// The tick thread's message when a stop signal came: the controller quits as
// for Quit, which ends the windows' loop.
bool quit_on_signal(const kelp::el::HandlerStates& states, kelp::runtime::Tx&) {
  return controller::on_controller(states, [](controller::Controller& c) { c.quit(); });
}

// kelp's windowed loop over the windows, until the application quits. False
// when no window could open: the run goes on without them.
bool run_with_windows(kelp::app::AppSpec spec, kelp::tooling::ToolingArgs options) {
  const auto ran = kelp::app::App::run_windowed(std::move(spec), std::move(options));
  if (ran) return true;
  // The loop's own failure while it ran is the display going away, which
  // takes the window, the shortcut and the tray with it: the application
  // leaves as at the end of the session.
  const std::string& why = ran.error().message();
  if (why.starts_with("run: ")) {
    std::fprintf(stderr, "kelp: the display went away\n");
    return true;
  }
  std::fprintf(stderr, "kelp: no window: %s\n", why.c_str());
  return false;
}

// A tooling run's main window shows from the start, and closing it ends the
// run: the run has no tray icon to bring it back.
void open_as_tooling(kelp::app::AppSpec& spec) {
  spec.platform_window = [own = std::move(spec.platform_window)](kelp::windows::WindowSpec& window) {
    if (own) own(window);
    window.visible = true;
    window.hide_on_close = false;
  };
}

}  // namespace

void end_session() {
  g_stop_signal = true;
  // The loop without windows, or the windows' tick, may sleep with no time
  // limit: wake it (write is async-signal-safe); the windows' loop hears the
  // flag at the tick this wakes.
  const std::uint64_t one = 1;
  if (const int fd = g_wake_fd; fd >= 0) (void)!::write(fd, &one, sizeof one);
}

WindowStart::WindowStart() {
  if (!app_windows_enabled()) return;
  // The pipelines come from the compiled ones kept in the application's cache
  // folder, so that a start after the first finds them compiled.
  if (const std::optional<kelp::dirs::AppDirs> dirs = kelp::dirs::resolve()) {
    kelp::gpu::vk::set_pipeline_cache_folder(dirs->cache / "talvo");
  }
  gpu_ = std::make_unique<kelp::gpu::GpuWarmUp>(kWindowFormat);
  // The first window's text looks its fonts up: the discovery (a folder walk and
  // fc-list) is done or under way by then instead of running on this thread.
  fonts_ = std::make_unique<kelp::text::fonts::DiscoveryAhead>();
}

WindowStart::~WindowStart() = default;

std::expected<AppExit, base::Error> build_app(bool inspect, const std::vector<std::string>& tooling) {
  // Before any window exists: every window and overlay made from here on, and
  // the playground's preferences, are named after the application's id.
  if (kelp::windows::app_id().empty()) kelp::windows::set_app_id(platform::kAppId);
  // The main window's handle: every thread posts through it, and the main
  // window runs what was posted on this thread, the UI thread.
  const kelp::windows::AppHandle app;
  // Ctrl+C still ends a tooling run at once, whatever it was making.
  if (tooling.empty()) install_stop_signals();
  auto store = std::make_shared<history::LocalStore>(history::LocalStore::start());
  tray::on_tray_event(controller::poll_request(app));
  updates::on_pending_update(controller::poll_request(app));

  // A tooling run, which may run beside the application, leaves the recordings to it.
  if (tooling.empty()) {
    controller::spawn_detached([] {
      while (true) {
        recordings::expire_recordings();
        sleep_full(recordings::kCleanerPeriod);
      }
    });
  }

  auto [hotkey_tx, hotkey_rx] = base::channel<shortcut::HotkeyEvent>();
  // Every press opens the microphone on the listener's thread, before this
  // thread (perhaps busy with the first frame) hears of it; the first opens
  // as fast as later ones, what it loads being loaded before the binding.
  if (tooling.empty()) audio::warm_capture_path();
  shortcut::set_press_hook(&audio::capture_ahead);
  // A tooling run takes its input from its script and leaves the desktop's
  // shortcut to the application, which may be running beside it.
  if (tooling.empty() && platform::session_is_wayland()) platform::install_portal_shortcuts();
  shortcut::HotkeyListener listener =
      tooling.empty()
          ? shortcut::spawn_push_to_talk_thread(std::move(hotkey_tx), shortcut::Shortcut::default_shortcut())
          : shortcut::spawn_quiet_push_to_talk_thread(shortcut::Shortcut::default_shortcut());

  speech::start_speech_detector();
  base::Sender<sounds::CueKind> cues = sounds::start_sound_player();
  corrections::CorrectionWatch watch = corrections::start_correction_watch();
  latency::LatencyLog latency = latency::start_latency_writer();

  // The controller lives on this thread, in a cell the windows reach through the hub.
  const auto cell = std::make_shared<controller::ControllerCell>(controller::ControllerParts{
      std::move(cues), std::move(hotkey_rx), std::move(listener), std::move(watch), std::move(latency), store, app});
  cell->borrow_mut()->init_api_client();
  // Nor does a tooling run put an icon in the tray.
  if (!tooling.empty()) cell->borrow_mut()->tray_tried = true;
  const auto hub = std::make_shared<controller::WindowHub>(app, cell, store);
  const auto pill_tick = std::make_shared<OverlaySlot>();

  if (inspect) controller::post(app, controller::app_message::ShowMainWindow{});

  // What the tooling list asks for: its outputs from the windows the
  // windowed start declares, or (none asked) the windowed start itself.
  kelp::tooling::ToolingArgs options = kelp::tooling::args::from_env(tooling);
  const bool tooling_run = options.is_tooling_run();
  std::expected<void, base::Error> ran;
  bool windows_ran = false;
  if (tooling_run || app_windows_enabled()) {
    // Every 33 ms while the controller or the main window has timed work, the
    // main window ticks (the controller's poll among it) and the pill updates
    // while what it shows moves with time; else the tick sleeps until a
    // timed job falls due. A stop signal wakes it and is heard here too.
    // The main window's report is made once the thread exists; the tick's
    // message reads it on the UI thread, where it is set before the loop.
    const auto window_timed = std::make_shared<WindowTimedWork>();
    const auto ticks =
        std::make_shared<TickThread>([app, pill_tick, window_timed, quitting = false](bool timer_due) mutable {
          if (g_stop_signal && !std::exchange(quitting, true)) app.send(quit_on_signal);
          app.send([pill_tick, window_timed, timer_due](const kelp::el::HandlerStates& states, kelp::runtime::Tx& tx) {
            return tick_main_window(states, tx, *pill_tick, *window_timed, timer_due);
          });
        });
    g_wake_fd = ticks->wake_fd();
    const auto report = [tick_ref = std::weak_ptr<TickThread>(ticks)](TickClient client) {
      return [tick_ref, client](const main_window::TimedWork& work) {
        if (const std::shared_ptr<TickThread> t = tick_ref.lock()) t->report(client, work);
      };
    };
    *window_timed = report(TickClient::MainWindow);
    hub->watch_timed_work(report(TickClient::Controller));
    kelp::app::AppSpec spec = app_windows_spec(hub, app, pill_tick, *window_timed);
    if (!tooling.empty()) open_as_tooling(spec);
    if (tooling_run) {
      ran = modes::run_tooling(std::move(spec), hub, std::move(options));
    } else {
      windows_ran = run_with_windows(std::move(spec), std::move(options));
    }
    hub->watch_timed_work(nullptr);
    g_wake_fd = -1;
  }
  if (!windows_ran && !tooling_run) run_without_windows(app, *cell);
  // A run that ended without Quit (the display went away) ends as Quit does.
  if (!app.shared().quitting()) cell->borrow_mut()->quit();

  // Everything changed so far reaches the disk before the lock is let go.
  store->flush();
  // A clipboard restored after a paste is served by this process; a running
  // clipboard manager keeps it once the process is gone.
  (void)platform::hand_clipboard_to_manager();
  if (!ran) return std::unexpected(ran.error());
  return AppExit{cell->borrow()->restart_requested};
}

}  // namespace talvo::main
