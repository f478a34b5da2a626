#pragma once
// The application's window until its real windows are built: a small kelp view
// drawn by the GPU renderer, on a UI thread of its own ("kelp-ui").

#include <array>
#include <functional>
#include <memory>
#include <thread>

#include "kelp/el/el.h"
#include "kelp/windows/app/app_handle.h"


namespace talvo::main {

// The window's view, which does not read the state, and its size in points.
kelp::el::El placeholder_view(kelp::el::StateRef);
inline constexpr std::array<float, 2> kPlaceholderSize{520, 420};

// Lets the windowed run open the window (the talvo program does; the test
// program, whose runs share the tests' X server, does not).
void enable_placeholder_window();
bool placeholder_window_enabled();

class PlaceholderWindow {
 public:
  // Opens the window; without a display it says why on standard error. When
  // the display goes away under the open window, `display_lost` is called on
  // the window's thread.
  explicit PlaceholderWindow(std::function<void()> display_lost);
  // Closes the window if it is still open and waits for its thread.
  ~PlaceholderWindow();
  PlaceholderWindow(const PlaceholderWindow&) = delete;
  PlaceholderWindow& operator=(const PlaceholderWindow&) = delete;

 private:
  // The window's own application record: quitting through it ends the run.
  kelp::windows::AppHandle app_;
  std::thread thread_;
};

}  // namespace talvo::main
