#pragma once
// The application's windows: the main window (its rail, palette and pages)
// and the pill overlay, drawn by kelp on a UI thread of their own
// ("kelp-ui"), reaching the controller through the window bridge.

#include <functional>
#include <memory>
#include <thread>

#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/host.h"
#include "main/app/window_bridge.h"
#include "main_window/main_window.h"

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
// The pill overlay's runtime over the bridge.
std::unique_ptr<kelp::runtime::Runtime> pill_runtime(std::shared_ptr<WindowBridge> bridge, float width, float height,
                                                     float scale);

// The pill overlay's declaration: 440 x 112 points at the bottom centre,
// shown from the start, its runtime over the bridge.
kelp::windows::overlay::OverlaySpec pill_overlay_spec(std::shared_ptr<WindowBridge> bridge);

// What the window's close says on standard error when no tray icon can bring it back.
inline constexpr const char* kNoTrayCloseNote =
    "Talvo keeps running for dictation without its window. There is no tray icon to open it again: "
    "quit Talvo (Ctrl+C here, or `kill` its process) and start it again to get the window back.";

class AppWindows {
 public:
  // Opens the windows (the main one shows when the controller asks); without a
  // display it says why on standard error. When the display goes away under
  // them, `display_lost` is called on the windows' thread.
  AppWindows(std::shared_ptr<WindowBridge> bridge, kelp::windows::AppHandle window_app, std::function<void()> display_lost);
  // Closes the windows if they are still open and waits for their thread.
  ~AppWindows();
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

 private:
  // The windows' own application record: quitting through it ends their run.
  kelp::windows::AppHandle window_app_;
  std::thread thread_;
};

}  // namespace talvo::main
