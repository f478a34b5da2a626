#include "kelp/runtime/events/input_stamp.h"

#include <algorithm>
#include <chrono>

namespace kelp::runtime {

InputStamp stamp_of(timing::Instant at) {
  const std::int64_t ns = std::max<std::int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count(), 0);
  return InputStamp{.seconds = static_cast<std::uint64_t>(ns / 1'000'000'000),
                    .nanos = static_cast<std::uint32_t>(ns % 1'000'000'000)};
}

std::optional<timing::Instant> instant_of(InputStamp stamp) {
  if (!stamp.present()) return std::nullopt;
  const auto since = std::chrono::seconds(stamp.seconds) + std::chrono::nanoseconds(*stamp.nanos);
  return timing::Instant(std::chrono::duration_cast<timing::Instant::duration>(since));
}

InputStamp& input_stamp_slot() {
  thread_local InputStamp slot;
  return slot;
}

}  // namespace kelp::runtime
