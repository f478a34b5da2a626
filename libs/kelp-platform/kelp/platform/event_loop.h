#pragma once
// The platform event loop: it reads the display connection, hands each window
// event to the handler, wakes for other threads (`Waker`), and sleeps as the
// control flow says. UI thread only, apart from `Waker`.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "kelp/el/cursor_os.h"
#include "kelp/platform/display.h"
#include "kelp/platform/events.h"
#include "kelp/platform/waker.h"
#include "kelp/platform/window.h"

namespace kelp::platform {

enum class Backend : std::uint8_t { X11, Wayland };

struct Poll {
  bool operator==(const Poll&) const = default;
};
struct Wait {
  bool operator==(const Wait&) const = default;
};
struct WaitUntil {
  Instant until;
  bool operator==(const WaitUntil&) const = default;
};
// How long the loop may sleep after `about_to_wait`.
using ControlFlow = std::variant<Poll, Wait, WaitUntil>;

class EventLoop;

// The application's side of the loop. Each iteration calls, in order:
// `new_events`, `resumed` (the first iteration only), `woken` (when a waker
// fired since the last iteration), `window_event` for every pending event,
// `window_event` with RedrawRequested for the windows that asked, and
// `about_to_wait`; `loop_exiting` once when the loop ends.
class LoopHandler {
 public:
  virtual ~LoopHandler() = default;
  virtual void new_events(EventLoop& loop, const StartCause& cause) = 0;
  virtual void resumed(EventLoop& loop) = 0;
  virtual void woken(EventLoop& loop) = 0;
  virtual void window_event(EventLoop& loop, WindowId id, const WindowEvent& event) = 0;
  virtual void about_to_wait(EventLoop& loop) = 0;
  virtual void loop_exiting(EventLoop& loop) = 0;
};

enum class PumpStatus : std::uint8_t { Continue, Exited };

class EventLoop : public el::cursor::CursorLoop {
 public:
  ~EventLoop() override = default;

  virtual Backend backend() const = 0;

  // Runs iterations until `exit` was asked for.
  virtual std::expected<void, base::Error> run(LoopHandler& handler) = 0;
  // Runs one iteration, sleeping at most `timeout` (and no longer than the
  // control flow allows) before it; Exited once the loop has ended.
  virtual PumpStatus pump(LoopHandler& handler, std::optional<std::chrono::milliseconds> timeout) = 0;

  virtual void set_control_flow(ControlFlow flow) = 0;
  virtual ControlFlow control_flow() const = 0;
  // The loop ends after the current iteration.
  virtual void exit() = 0;
  virtual bool exiting() const = 0;

  // A handle that other threads use to wake the loop.
  virtual Waker waker() = 0;

  virtual std::vector<Display> displays() const = 0;
  virtual std::optional<Display> primary_display() const = 0;

  virtual std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_window(
      const WindowAttributes& attributes) = 0;

  // CursorLoop: a custom cursor from straight RGBA pixels.
  std::expected<el::cursor::CursorHandle, std::string> create_custom_cursor(
      const pixels::RgbaImage& image, el::cursor::PixelPoint hotspot) override = 0;
};

// The loop of the session's display: Wayland when WAYLAND_DISPLAY is set and
// the Wayland backend connects, else X11 (DISPLAY). The error says why neither
// could connect.
std::expected<std::unique_ptr<EventLoop>, base::Error> create_event_loop();

}  // namespace kelp::platform
