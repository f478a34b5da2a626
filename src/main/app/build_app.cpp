#include "main/app/build_app.h"

#include <csignal>
#include <thread>

#include "audio/speech_check.h"
#include "corrections/correction_watch.h"
#include "history/local_store.h"
#include "latency/log.h"
#include "main/controller/controller.h"
#include "main/controller/workers.h"
#include "platform/linux_clipboard/clipboard_service.h"
#include "platform/linux_wayland/shortcuts/global_shortcuts.h"
#include "platform/session.h"
#include "recordings/recordings.h"
#include "shortcut/hotkey_listener.h"
#include "sounds/player.h"
#include "speech/detector.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
constexpr auto kTick = 33ms;

volatile std::sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int) { g_stop_signal = 1; }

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

}  // namespace

AppExit build_app(bool inspect) {
  install_stop_signals();
  auto store = std::make_shared<history::LocalStore>(history::LocalStore::start());

  controller::spawn_detached([] {
    while (true) {
      recordings::expire_recordings();
      sleep_full(recordings::kCleanerPeriod);
    }
  });

  auto app = std::make_shared<controller::AppHandle>();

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

  controller::spawn_detached([app] {
    while (true) {
      sleep_full(kTick);
      app->post(controller::app_message::Tick{});
    }
  });

  if (inspect) app->post(controller::app_message::ShowMainWindow{});

  // The UI thread's loop: the messages of workers and the tick, until quit.
  while (!app->quit_requested()) {
    if (g_stop_signal) controller.quit();
    app->wait(kTick);
    bool ticked = false;
    for (controller::AppMessage& message : app->take_messages()) {
      // Ticks that piled up while a poll blocked (an X11 paste) make one poll.
      if (std::holds_alternative<controller::app_message::Tick>(message)) ticked = true;
      else controller.apply_message(std::move(message));
    }
    if (ticked) controller.poll();
  }

  // Everything changed so far reaches the disk before the lock is let go.
  store->flush();
  // A clipboard restored after a paste is served by this process; a running
  // clipboard manager keeps it once the process is gone.
  (void)platform::hand_clipboard_to_manager();
  return AppExit{controller.restart_requested};
}

}  // namespace talvo::main
