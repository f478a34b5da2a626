#include "kelp/runtime/motion/flight_record.h"

#include <gtest/gtest.h>

namespace kelp::runtime::motion {
namespace {

// A landing that started 40 points right of and 10 above where its node is drawn now.
FlightRecord drawn(bool sampled) {
  return {.node = 7, .start_offset = {40, -10}, .sampled = sampled, .last_offset = {0, 0}};
}

TEST(FlightRecord, ASampleIsWhatTheLandingStillAddsAndHowFastThatShrinks) {
  struct Case {
    const char* name;
    bool sampled;
    std::optional<TravelProgress> travel;
    FlightSample want;
  };
  const Case cases[] = {
      {"at the start", true, TravelProgress{.value = {0, 0}, .velocity = {2, 4}}, {{40, -10}, {-80, 40}}},
      // (40, -10) x (1 - 0.25, 1 - 0.5); velocity -(40, -10) x (1, 2).
      {"a quarter and half way", true, TravelProgress{.value = {0.25f, 0.5f}, .velocity = {1, 2}}, {{30, -5}, {-40, 20}}},
      {"landed", true, TravelProgress{.value = {1, 1}, .velocity = {0, 0}}, {{0, 0}, {0, 0}}},
      {"no travel", true, std::nullopt, {}},
      {"never drawn", false, TravelProgress{.value = {0, 0}, .velocity = {1, 1}}, {}},
  };
  for (const Case& c : cases) {
    const FlightSample s = track_sample(drawn(c.sampled), c.travel);
    EXPECT_EQ(s.offset, c.want.offset) << c.name;
    EXPECT_EQ(s.velocity, c.want.velocity) << c.name;
  }
}

TEST(FlightRecord, ARestartStartsFromWhereTheNodeWasLastDrawn) {
  FlightRecord r = drawn(true);
  r.last_offset = {3, 4};
  restart(r);
  EXPECT_EQ(r.start_offset, (std::array<float, 2>{3, 4}));
  EXPECT_EQ(track_sample(r, TravelProgress{.value = {0, 0}, .velocity = {5, 5}}).offset, (std::array<float, 2>{0, 0}));
  FlightRecord unseen = drawn(false);
  restart(unseen);
  EXPECT_EQ(unseen.start_offset, (std::array<float, 2>{40, -10}));  // nothing drawn yet: it keeps its start
}

}  // namespace
}  // namespace kelp::runtime::motion
