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
  restart(r, std::nullopt);
  EXPECT_EQ(r.start_offset, (std::array<float, 2>{3, 4}));
  EXPECT_EQ(track_sample(r, TravelProgress{.value = {0, 0}, .velocity = {5, 5}}).offset, (std::array<float, 2>{0, 0}));
  FlightRecord unseen = drawn(false);
  restart(unseen, std::nullopt);
  EXPECT_EQ(unseen.start_offset, (std::array<float, 2>{40, -10}));  // nothing drawn yet: it keeps its start
}

// A restart keeps what the landing still added, which the new travel takes
// over, and how much of the old travel was still to run.
TEST(FlightRecord, ARestartKeepsTheSampleItHandsOverAndTheTravelLeft) {
  struct Case {
    const char* name;
    bool sampled;
    std::optional<TravelProgress> travel;
    std::array<float, 2> sample, left;
  };
  const Case cases[] = {
      // (40, -10) x (1 - 0.25, 1 - 0.5).
      {"a quarter and half way", true, TravelProgress{.value = {0.25f, 0.5f}, .velocity = {1, 2}}, {30, -5},
       {0.75f, 0.5f}},
      {"never drawn: nothing handed over", false, TravelProgress{.value = {0.25f, 0.5f}}, {0, 0}, {0.75f, 0.5f}},
      {"no travel", true, std::nullopt, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    FlightRecord r = drawn(c.sampled);
    r.restart_sample = r.restart_progress = {9, 9};  // left by an earlier restart
    const FlightSample handed = restart(r, c.travel);
    EXPECT_EQ(handed.offset, c.sample) << c.name;
    EXPECT_EQ(r.restart_sample, c.sample) << c.name;
    EXPECT_EQ(r.restart_progress, c.left) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::motion
