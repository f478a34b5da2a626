#pragma once
// A wake-up one thread gives another that sleeps in poll: an eventfd written
// by `signal` from any thread and emptied by `consume`. Signals that arrive
// before the sleeper gets to them fold into one.

#include "base/unique_fd.h"

namespace base {

class EventSignal {
 public:
  // Stops the program with `failure` when no eventfd can be made.
  explicit EventSignal(const char* failure);
  EventSignal(const EventSignal&) = delete;
  EventSignal& operator=(const EventSignal&) = delete;

  int fd() const { return fd_.get(); }
  void signal() const;
  // Clears the signal; true when it was set.
  bool consume() const;

 private:
  UniqueFd fd_;
};

}  // namespace base
