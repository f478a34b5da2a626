#pragma once
// The event loop's idle and exit steps over every window and overlay host.
// The idle step runs each time the loop has handled its pending events and
// is about to wait: it applies image cursors queued during frames, lets every
// host take its step and chooses the next wait from the hosts' wake times.
// The exit step closes and tears down every host once.

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace kelp::windows {

using Instant = std::chrono::steady_clock::time_point;

// How the loop waits after the idle step.
struct Wait {
  enum class Kind { poll, until, next_event };
  Kind kind = Kind::next_event;
  std::optional<Instant> until;
  bool operator==(const Wait&) const = default;
};

// What the steps need of the windowing library's event loop.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void set_wait(Wait wait) = 0;
  // Converts and applies the image cursors queued on this thread while frames
  // ran (the loop's cursor cache is at hand only here).
  virtual void apply_pending_cursors() = 0;
  // The loop ends because an exit was requested.
  virtual bool exit_requested() const = 0;
  // Stops the clipboard worker: waits a bounded time for its answer, then
  // joins it, or detaches it when no answer came.
  virtual void stop_clipboard_worker() = 0;
};

class AnyHost {
 public:
  virtual ~AnyHost() = default;
  // True when the host wants the loop to poll again.
  virtual bool step(EventLoop& loop) = 0;
  virtual std::optional<Instant> next_wake() = 0;
  // Runs the window's close callback.
  virtual void close_requested() = 0;
  // Tears the host down before it is dropped.
  virtual void destroy() = 0;
};

struct Pump {
  std::vector<std::unique_ptr<AnyHost>> hosts;  // empty slots are skipped
};

void about_to_wait(Pump& pump, EventLoop& loop);
void exiting(Pump& pump, EventLoop& loop);

}  // namespace kelp::windows
