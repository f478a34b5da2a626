#pragma once
// The application's windows: the main window (its rail, palette and pages)
// and the pill overlay, declared to kelp over the window hub, and run by
// kelp's event loop on the UI thread, where the controller lives too.

#include <functional>
#include <memory>

#include "kelp/app/app_spec.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/host.h"
#include "main/app/tick_thread.h"
#include "main/controller/window_hub.h"
#include "main_window/main_window.h"
#include "main_window/timed_work.h"

namespace talvo::main {

// Lets the windowed run open its windows (the talvo program does; the test
// program, whose runs share the tests' X server, does not).
void enable_app_windows();
bool app_windows_enabled();

// The main window's runtime over `state`: its view, its key hook and its
// per-frame hook, which takes the link's latest snapshot. `wake` receives
// the runtime's wake handle on every frame.
std::unique_ptr<kelp::runtime::Runtime> main_window_runtime(
    main_window::MainWindow state, bool dark, float width, float height, float scale,
    std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake = nullptr);
// The main window's key hook and per-frame hook on a runtime made for it.
void attach_main_window_hooks(kelp::runtime::Runtime& rt,
                              std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake);
// The pill overlay's runtime over the hub.
std::unique_ptr<kelp::runtime::Runtime> pill_runtime(std::shared_ptr<controller::WindowHub> hub, float width,
                                                     float height, float scale);

// How far above the output's bottom edge the pill's overlay sits, in points.
inline constexpr int kPillBottomMargin = 28;

// The pill overlay's declaration: 440 x 112 points at the bottom centre,
// shown from the start, its runtime over the hub; `tick`, when given, holds
// the overlay's handle once it is attached, for the tick to ask for frames.
kelp::windows::overlay::OverlaySpec pill_overlay_spec(std::shared_ptr<controller::WindowHub> hub,
                                                      std::shared_ptr<OverlaySlot> tick = nullptr);

// The application as kelp's windowed loop runs it: the main window keyed
// "main" over the hub, hidden until the controller asks, with the pill
// overlay attached after it. `app` is the application's handle, which the
// main window's loop runs.
// `window_timed`, when given, hears what the main window's own timed work
// is: at each of its frames "look again at the next tick" (a handler of the
// frame may have started some), and its real timed work from each tick.
using WindowTimedWork = std::function<void(const main_window::TimedWork&)>;
kelp::app::AppSpec app_windows_spec(std::shared_ptr<controller::WindowHub> hub, kelp::windows::AppHandle app,
                                    std::shared_ptr<OverlaySlot> pill_tick, WindowTimedWork window_timed = nullptr);

// The tick thread's message to the main window: the controller's poll when
// timed work waits, then the per-frame hook's work, whether or not the
// window shows; `pill` is asked for a frame (its update) while what the
// pill shows fades or counts down, and `window_timed` hears the main window's timed
// work after it; `timer_due` tells that a reported timer fell due. Answers
// whether the window has to draw again.
bool tick_main_window(const kelp::el::HandlerStates& states, kelp::runtime::Tx& tx, const OverlaySlot& pill,
                      const WindowTimedWork& window_timed, bool timer_due);

// What the window's close says on standard error when no tray icon can bring it back.
inline constexpr const char* kNoTrayCloseNote =
    "Talvo keeps running for dictation without its window. There is no tray icon to open it again: "
    "quit Talvo (Ctrl+C here, or `kill` its process) and start it again to get the window back.";

}  // namespace talvo::main
