#pragma once
// A monotonic clock that a test moves by hand; it counts how often it is read.

#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime::testing {

class ManualClock : public timing::MonotonicClock {
 public:
  timing::Instant now() const override {
    ++reads;
    return at;
  }
  timing::Instant at{};
  mutable int reads = 0;
};

}  // namespace kelp::runtime::testing
