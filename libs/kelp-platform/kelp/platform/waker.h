#pragma once
// Wakes an event loop from any thread. Wakes that arrive before the loop gets
// to them fold into one `woken` call; a wake after the loop ended does nothing.

#include <memory>

#include "base/event_signal.h"

namespace kelp::platform {

// The loop's end of a waker: an eventfd the loop polls together with its
// display connection.
class WakeSignal : public base::EventSignal {
 public:
  WakeSignal() : EventSignal("kelp: could not create the event loop's wake descriptor") {}
};

class Waker {
 public:
  Waker() = default;
  explicit Waker(std::weak_ptr<WakeSignal> signal) : signal_(std::move(signal)) {}
  // False when the loop is gone.
  bool wake() const;

 private:
  std::weak_ptr<WakeSignal> signal_;
};

}  // namespace kelp::platform
