#pragma once
// The one interface through which the run loop drives every surface kelp puts
// on screen (a main window or an overlay), and the values that travel with it:
// why the loop woke, a host's status for activation, and the wake events that
// other threads send through the loop's proxy.

#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "kelp/runtime/timing/clock.h"

namespace kelp::platform {
class EventLoop;
}

namespace kelp::windows {

using runtime::timing::Instant;
class LoopProxy;
class AppLink;
using WindowId = std::uint64_t;

// Why the loop woke (the argument of `new_events`).
struct TimerReached {
  Instant start;      // when the loop started waiting
  Instant requested;  // the instant that had been asked for
};
struct WaitCancelled {};
struct PollWake {};
struct InitWake {};
using WakeCause = std::variant<TimerReached, WaitCancelled, PollWake, InitWake>;

struct HostStatus {
  // A larger stamp was hidden more recently.
  std::optional<std::uint64_t> last_hidden;
  bool eligible = false;
  bool showing = false;
  bool minimized = false;
  bool blocks_exit = false;
};

enum class WakeKind : std::uint8_t {
  plain = 0,
  inbox = 1,
  redraw = 2,
  command = 3,
  focus = 4,
  move = 5,
  keep_above = 6,
  placement = 7,
  size = 8,
  activate = 9,  // every host
  accessibility = 10,
  timer = 11,  // every host
};

// True for the kinds that go to every host rather than to one index.
constexpr bool goes_to_all(WakeKind kind) { return kind == WakeKind::activate || kind == WakeKind::timer; }

struct WakeEvent {
  WakeKind kind = WakeKind::plain;
  // The addressed host's position in the registry's host list.
  std::size_t host = 0;
  // The request a kind carries (a window command, a position, a size request,
  // a placement record, the keep-above flag); read by the window host.
  std::any payload;
};

// The platform loop's control after the about-to-wait step.
struct ControlFlow {
  enum class Kind { poll, wait_until, wait };
  Kind kind = Kind::wait;
  std::optional<Instant> until;
  bool operator==(const ControlFlow&) const = default;
};

// The windowing library's event loop as the registry and the hosts see it.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual bool exiting() const = 0;
  virtual void exit() = 0;
  virtual void set_control_flow(ControlFlow flow) = 0;
  virtual bool is_wayland() const = 0;
  // The windowing layer's loop, through which hosts create their windows;
  // none in runs without a display.
  virtual platform::EventLoop* platform() { return nullptr; }
};

// The platform's window events; the registry needs only to tell input apart.
enum class WindowEventKind : std::uint8_t {
  keyboard_input,
  modifiers_changed,
  input_method,
  pointer_moved,
  pointer_left,
  wheel,
  button,
  pinch,
  double_tap,
  rotation,
  other,
};
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::other;
  std::any payload;
};
constexpr bool is_input(WindowEventKind kind) { return kind != WindowEventKind::other; }

class AnyHost {
 public:
  virtual ~AnyHost() = default;
  virtual void new_events(EventLoop& loop, const WakeCause& cause) = 0;
  virtual std::optional<Instant> next_wake() = 0;
  virtual void resumed(EventLoop& loop) = 0;
  virtual void user_event(EventLoop& loop, WakeEvent event) = 0;
  virtual bool owns_window(WindowId id) const = 0;
  virtual void window_event(EventLoop& loop, WindowId id, const WindowEvent& event) = 0;
  // True when the host needs the loop to keep polling.
  virtual bool step(EventLoop& loop) = 0;
  virtual bool is_closed() const = 0;
  virtual void close_requested(EventLoop& loop) = 0;
  // Lets go of the swapchains that present on the host's windows. At the
  // loop's end every host does so before any window goes: a window's
  // teardown writes to the display's connection, which on a display that
  // went away marks the connection broken, and libxcb keeps for good the
  // event registrations a swapchain then gives back on a broken connection.
  virtual void release_presentation() = 0;
  virtual void destroy() = 0;
  virtual bool blocks_exit() const = 0;
  virtual std::optional<std::string_view> key() const = 0;
  virtual HostStatus status() const = 0;
  // True when the host's own activation handler took the request.
  virtual bool activate(EventLoop& loop, bool showing) = 0;
  virtual void pump_inbox(EventLoop& loop) = 0;
  virtual void show(EventLoop& loop) = 0;
};

// A host that is attached to the application's link once it is stored, at
// `host_index` in the registry's host list (the index its wake events carry).
class OverlayHostBase : public AnyHost {
 public:
  virtual void attach(AppLink& app, std::size_t host_index) = 0;
};

}  // namespace kelp::windows
