// An input's arrival instant survives the trip through the thread's stamp.
#include "kelp/runtime/events/input_stamp.h"

#include <gtest/gtest.h>

namespace kelp::runtime {
namespace {

TEST(InputStamp, HoldsTheInstantOfTheInputBeingHandled) {
  const timing::Instant at{std::chrono::seconds(42) + std::chrono::nanoseconds(999'999'999)};
  EXPECT_EQ(stamp_of(at), (InputStamp{.seconds = 42, .nanos = 999'999'999}));
  EXPECT_EQ(instant_of(stamp_of(at)), at);
  EXPECT_EQ(instant_of(InputStamp{}), std::nullopt);
  {
    const StampScope handling(stamp_of(at));
    EXPECT_EQ(instant_of(input_stamp_slot()), at);
  }
  EXPECT_FALSE(input_stamp_slot().present());
}

}  // namespace
}  // namespace kelp::runtime
