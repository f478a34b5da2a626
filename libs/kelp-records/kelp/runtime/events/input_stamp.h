#pragma once
// The stamp of the user input that caused what the UI thread is doing now. A
// queued event carries the stamp current when it was queued; the frame sets
// the slot to each event's stamp while it routes the event, so events that
// handlers queue in turn carry the stamp of the input that started it all.
// The window registry sets it around every platform input event it routes.

#include <cstdint>
#include <optional>

#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime {

struct InputStamp {
  std::uint64_t seconds = 0;  // monotonic clock
  std::optional<std::uint32_t> nanos;  // empty: no stamp
  bool present() const { return nanos.has_value(); }
  bool operator==(const InputStamp&) const = default;
};

// The stamp of an input that arrived at `at` on the monotonic clock.
InputStamp stamp_of(timing::Instant at);
// The instant a stamp holds; none for an absent stamp.
std::optional<timing::Instant> instant_of(InputStamp stamp);

// The calling thread's current stamp.
InputStamp& input_stamp_slot();

// Sets the thread's stamp for its lifetime and puts the previous one back.
class StampScope {
 public:
  explicit StampScope(InputStamp stamp) : saved_(input_stamp_slot()) { input_stamp_slot() = stamp; }
  ~StampScope() { input_stamp_slot() = saved_; }
  StampScope(const StampScope&) = delete;
  StampScope& operator=(const StampScope&) = delete;

 private:
  InputStamp saved_;
};

}  // namespace kelp::runtime
