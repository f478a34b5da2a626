/*
 * Drives the log and the trace summary with literal input and compares the exact text that comes
 * out. The log tests share Feed: results go into its arrived list, the log's source drains that
 * list on a poll, and finished lines collect in written. Since push polls once, a result has to be
 * added before the push that is meant to see it. The summary tests run tables of cases through
 * read_log, summary_text and summary.
 */
#include "kelp/present_time/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelp/present_time/summary.h"

namespace kelp::present_time {
namespace {


// A feedback source the test fills: each poll hands over what arrived since.
struct Feed {
  // An hour past the clock's zero, so a time not measured from base would come out 3600000 ms too
  // large.
  Instant base = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  Feedback arrived;
  std::vector<std::string> written;

  PresentTimeLog log() {
    // The exchange leaves arrived empty, so each result is delivered once. The lambda keeps this,
    // so the Feed has to outlive the log and must not move.
    return PresentTimeLog(base, [this] { return std::exchange(arrived, {}); });
  }
  LineWriter writer() {
    return [this](std::string_view line) -> std::expected<void, std::string> {
      written.emplace_back(line);
      return {};
    };
  }
  void presented(std::uint64_t id, double ms) {
    // Rounding to whole nanoseconds keeps the expected digits exact: 117.1666 ms becomes 117166600
    // ns and prints as 117.1666 again.
    arrived.emplace_back(id, base + std::chrono::nanoseconds(std::llround(ms * 1e6)));
  }
};

// The closing brace is left off because finish_line adds it after the present keys.
std::string frame(int n) { return "{\"t\":" + std::to_string(n); }

TEST(PresentTimeLog, ALineWaitsForItsFeedbackAndTheLinesAfterItLeaveWithItInOrder) {
  Feed f;
  PresentTimeLog log = f.log();
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(log.push(frame(n), n, true, f.writer()));
  EXPECT_TRUE(f.written.empty());
  // Frame 0's feedback comes two frames late; frame 1 was not presented.
  f.presented(0, 100.5);
  f.arrived.emplace_back(1, std::nullopt);
  f.presented(2, 133.0);
  // Frame 3 has no present id and never waits itself, but its push does the poll that settles
  // frames 0 to 2, so all four lines leave together.
  ASSERT_TRUE(log.push(frame(3), std::nullopt, true, f.writer()));
  // Frame 2 shows no distance to frame 0, because the unpresented frame 1 in between cleared the
  // previous present.
  EXPECT_THAT(f.written, ::testing::ElementsAre("{\"t\":0,\"present_ms\":100.5}", "{\"t\":1,\"present_ms\":null}",
                                                "{\"t\":2,\"present_ms\":133}", "{\"t\":3}"));
}

TEST(PresentTimeLog, ConsecutivePresentsCarryTheirDistanceRoundedToThousandths) {
  Feed f;
  PresentTimeLog log = f.log();
  f.presented(0, 100.5);
  ASSERT_TRUE(log.push(frame(0), 0, true, f.writer()));
  f.presented(1, 117.1666);
  // 117.1666 - 100.5 is 16.6666, written as 16.667, while the present time itself keeps all its
  // digits.
  ASSERT_TRUE(log.push(frame(1), 1, true, f.writer()));
  f.presented(2, 134.0);
  ASSERT_TRUE(log.push(frame(2), 2, false, f.writer()));  // not following frame 1: no distance
  EXPECT_THAT(f.written, ::testing::ElementsAre("{\"t\":0,\"present_ms\":100.5}",
                                                "{\"t\":1,\"present_ms\":117.1666,\"present_dt_ms\":16.667}",
                                                "{\"t\":2,\"present_ms\":134}"));
}

TEST(PresentTimeLog, ALineStillWaitingAfter32FramesLeavesWithoutPresentKeys) {
  Feed f;
  PresentTimeLog log = f.log();
  f.presented(100, 1.0);  // for no queued line: ignored
  ASSERT_TRUE(log.push(frame(0), 0, true, f.writer()));
  // The last of these pushes brings frame 0 to age 31, the highest at which it still waits. Frames
  // 1 to 31 are ready at once but held behind it.
  for (int n = 1; n <= 31; ++n) ASSERT_TRUE(log.push(frame(n), std::nullopt, true, f.writer()));
  EXPECT_TRUE(f.written.empty());
  f.presented(40, 600.0);
  // Frame 0 reaches age 32 and stops blocking, and this push's own poll settles frame 32, so all
  // 33 lines leave in one flush.
  ASSERT_TRUE(log.push(frame(32), 40, true, f.writer()));
  ASSERT_EQ(f.written.size(), 33u);
  EXPECT_EQ(f.written.front(), "{\"t\":0}");
  EXPECT_EQ(f.written.back(), "{\"t\":32,\"present_ms\":600}");  // no distance across lines without one
}

TEST(PresentTimeLog, AForcedFlushWritesEveryLineAndAWriterFailureIsPassedOn) {
  Feed f;
  PresentTimeLog log = f.log();
  ASSERT_TRUE(log.push(frame(0), 0, true, f.writer()));
  // Without force, a flush leaves the waiting line in the queue and still counts as a success.
  ASSERT_TRUE(log.flush(f.writer(), false));
  EXPECT_TRUE(f.written.empty());
  const LineWriter failing = [](std::string_view) -> std::expected<void, std::string> {
    return std::unexpected("trace.jsonl: No space left on device");
  };
  EXPECT_EQ(log.flush(failing, true).error(), "trace.jsonl: No space left on device");
  // Only frame 1 is written: frame 0 was taken off the queue before its write failed and is not
  // tried again.
  ASSERT_TRUE(log.push(frame(1), std::nullopt, true, f.writer()));
  EXPECT_THAT(f.written, ::testing::ElementsAre("{\"t\":1}"));
}

TEST(PresentSummary, ReadBackFromATraceFile) {
  // In the first case the intervals 1.5, 16.7 and 40 give p50 at rank 2 and p95 at rank 3, with
  // 1.5 under 2 ms and 40 over 1500 / 60 = 25 ms. In the second, the null counts as skipped, the
  // frame without the key only as a frame, and the line without "t" not at all; the lag is 33.5 -
  // 30.
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> line;
  } cases[] = {
      {"intervals at 60 Hz: one bunched, one missed",
       "{\"type\":\"header\",\"hz\":60}\n{\"t\":0,\"present_ms\":0}\n{\"t\":1,\"present_ms\":1.5,\"present_dt_ms\":1.5}\n"
       "{\"t\":2,\"present_ms\":18.2,\"present_dt_ms\":16.7}\r\n{\"t\":3,\"present_ms\":58.2,\"present_dt_ms\":40.0}\n",
       "present: 4 frames, 4 presented, 0 skipped at 60 Hz; interval p50 16.70 p95 40.00 max 40.00 ms; 1 bunched (<2 "
       "ms), 1 missed (>25.00 ms); lag none"},
      {"no hz in the header, a skipped frame, a frame without feedback, lag from target times, broken lines skipped",
       "{\"type\":\"header\"}\nnot json\n{\"t\":0,\"present_ms\":null}\n{\"t\":1}\n{\"no t\":1,\"present_ms\":5}\n"
       "{\"t\":2,\"target_ms\":30,\"present_ms\":33.5}\n",
       "present: 3 frames, 1 presented, 1 skipped at 60 Hz; interval none; 0 bunched (<2 ms), 0 missed (>25.00 ms); lag "
       "p50 3.50 p95 3.50 max 3.50 ms"},
      {"hz 0 counts as 60", "{\"hz\":0}\n{\"t\":0,\"present_ms\":null}\n",
       "present: 1 frames, 0 presented, 1 skipped at 60 Hz; interval none; 0 bunched (<2 ms), 0 missed (>25.00 ms); lag "
       "none"},
      {"no present time at all", "{\"hz\":60}\n{\"t\":0}\n", std::nullopt},
      {"no valid line", "garbage\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PresentSummary> s = read_log(c.text);
    ASSERT_EQ(s.has_value(), c.line.has_value());
    if (s) {
      EXPECT_EQ(summary_text(*s), *c.line);
    }
  }
}

TEST(PresentSummary, TheLineRoundsTheRateAndTheMissedThreshold) {
  // The limit comes from the unrounded rate: 59.94 Hz prints as 60, yet 1500 / 59.94 gives 25.03
  // and not 25.00.
  const struct {
    PresentSummary summary;
    std::string line;
  } cases[] = {
      {{.interval = PresentStats{.p50 = 16.67, .p95 = 17.1, .max = 33.4},
        .hz = 60,
        .frames = 600,
        .presented = 598,
        .skipped = 2,
        .bunched = 1,
        .missed = 3},
       "present: 600 frames, 598 presented, 2 skipped at 60 Hz; interval p50 16.67 p95 17.10 max 33.40 ms; 1 bunched (<2 "
       "ms), 3 missed (>25.00 ms); lag none"},
      {{.hz = 144},
       "present: 0 frames, 0 presented, 0 skipped at 144 Hz; interval none; 0 bunched (<2 ms), 0 missed (>10.42 ms); lag "
       "none"},
      {{.hz = 59.94},
       "present: 0 frames, 0 presented, 0 skipped at 60 Hz; interval none; 0 bunched (<2 ms), 0 missed (>25.03 ms); lag "
       "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(summary_text(c.summary), c.line);
}

TEST(PresentSummary, PercentilesTakeTheValueAtTheRoundedUpRank) {
  // The values are unsorted on purpose, as summary sorts its own copy. For four values p50 takes
  // rank ceil(2) = 2 and p95 rank ceil(3.8) = 4, with no interpolation between neighbours.
  const struct {
    std::vector<double> values;
    double p50, p95, max;
  } cases[] = {
      {{40.0, 1.5, 16.7}, 16.7, 40.0, 40.0},
      {{5.0}, 5.0, 5.0, 5.0},
      {{4, 3, 2, 1}, 2, 4, 4},
  };
  for (const auto& c : cases) {
    const std::optional<PresentStats> s = summary(c.values);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->p50, c.p50);
    EXPECT_EQ(s->p95, c.p95);
    EXPECT_EQ(s->max, c.max);
  }
  EXPECT_FALSE(summary({}));
}

}  // namespace
}  // namespace kelp::present_time
