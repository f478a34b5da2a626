#pragma once
// What a loop has to wake for when nothing wakes it: a tick every period
// while something moves with time (a recording, a countdown, a fade), else
// the earliest instant at which a timed job falls due; neither while only an
// event can change anything.

#include <optional>

#include "main_window/facts.h"

namespace talvo::main_window {

struct TimedWork {
  bool ticking = false;
  std::optional<Instant> due;
  bool operator==(const TimedWork&) const = default;

  // Both: ticking when either ticks, due at the earlier instant.
  TimedWork with(const TimedWork& other) const {
    std::optional<Instant> earliest = due;
    if (other.due && (!earliest || *other.due < *earliest)) earliest = other.due;
    return TimedWork{.ticking = ticking || other.ticking, .due = earliest};
  }
  // Due at `at` too, when given.
  TimedWork due_by(std::optional<Instant> at) const { return with(TimedWork{.due = at}); }
};

}  // namespace talvo::main_window
