#pragma once
// A loop handler for tests that keeps every window event it is given, and a
// pump that runs the loop until a condition holds (or a generous deadline
// passes, which the caller asserts on).

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/platform/event_loop.h"

namespace kelp::platform::wayland::testing {

class Recorder final : public LoopHandler {
 public:
  void new_events(EventLoop&, const StartCause&) override {}
  void resumed(EventLoop&) override { ++resumed_count; }
  void woken(EventLoop&) override { ++woken_count; }
  void window_event(EventLoop&, WindowId id, const WindowEvent& event) override { events.emplace_back(id, event); }
  void about_to_wait(EventLoop&) override {}
  void loop_exiting(EventLoop&) override {}

  // The first recorded event of type E for `id` at or after `from`, with its index.
  template <class E>
  std::optional<std::pair<std::size_t, E>> find(WindowId id, std::size_t from = 0) const {
    for (std::size_t i = from; i < events.size(); ++i) {
      if (events[i].first != id) continue;
      if (const auto* e = std::get_if<E>(&events[i].second)) return std::pair{i, *e};
    }
    return std::nullopt;
  }
  template <class E>
  std::vector<E> all(WindowId id) const {
    std::vector<E> out;
    for (const auto& [w, event] : events) {
      if (const auto* e = std::get_if<E>(&event); e != nullptr && w == id) out.push_back(*e);
    }
    return out;
  }

  std::vector<std::pair<WindowId, WindowEvent>> events;
  int resumed_count = 0;
  int woken_count = 0;
};

// Pumps until `done` answers true; false when 60 s passed first.
inline bool pump_until(EventLoop& loop, Recorder& recorder, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (loop.pump(recorder, std::chrono::milliseconds(50)) == PumpStatus::Exited) return done();
  }
  return true;
}

}  // namespace kelp::platform::wayland::testing
