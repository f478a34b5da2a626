#pragma once
// A loop handler that records what the loop hands it, and a pump that runs
// the loop until a condition holds (or a generous deadline passes).

#include <chrono>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "kelp/platform/event_loop.h"

namespace kelp::platform::testing {

struct Recorded {
  WindowId id = 0;
  WindowEvent event;
};

class RecordingHandler : public LoopHandler {
 public:
  void new_events(EventLoop&, const StartCause& cause) override { causes.push_back(cause); }
  void resumed(EventLoop&) override { ++resumes; }
  void woken(EventLoop&) override { ++wakes; }
  void window_event(EventLoop&, WindowId id, const WindowEvent& event) override { events.push_back({id, event}); }
  void about_to_wait(EventLoop&) override { ++waits; }
  void loop_exiting(EventLoop&) override { ++exits; }

  // The events of type T for `id` recorded so far.
  template <class T>
  std::vector<T> all(WindowId id) const {
    std::vector<T> out;
    for (const auto& r : events) {
      if (r.id != id) continue;
      if (const auto* e = std::get_if<T>(&r.event)) out.push_back(*e);
    }
    return out;
  }
  template <class T>
  bool has(WindowId id) const {
    return !all<T>(id).empty();
  }

  std::vector<StartCause> causes;
  std::vector<Recorded> events;
  int resumes = 0, wakes = 0, waits = 0, exits = 0;
};

// Pumps `loop` until `done` answers true; false when `limit` passed first. The
// limit is far above what the awaited events need, even on a loaded machine.
bool pump_until(EventLoop& loop, LoopHandler& handler, const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(60));

}  // namespace kelp::platform::testing
