// The trace file's header and its close: lines a present-time log holds back
// are written, complete or not, within the close's grace, and the summary of
// the presents is the last line on standard error.
#include "kelp/tooling/trace/trace_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/testing/temp_dir.h"
#include "kelp/tooling/trace/json_text.h"

namespace kelp::tooling::trace {
namespace {

// The lines of a file without their newlines. A last line lacking its newline is returned like the
// others, so callers cannot detect that difference.
std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Compares the whole header line for both clocks, which also pins the key order: timestamp is
// added last in the code but appears between scale and type. Whole numbers keep a fraction, as in
// 600.0.
TEST(TraceHeader, TheClockSaysWhetherFrameTimesAreVirtualOrCpuSubmissions) {
  const base::testing::TempDir dir("kelp-trace-header");
  const struct {
    const char* clock;
    const char* line;
  } cases[] = {
      {"virtual",
       R"({"clock":"virtual","height":600.0,"hz":60.0,"launch":"kelp","platform":"kelp","scale":2.0,"type":"header","unit":"pt","width":800.0})"},
      {"wall",
       R"({"clock":"wall","height":600.0,"hz":59.94,"launch":"kelp","platform":"kelp","scale":1.5,"timestamp":"cpu-submit","type":"header","unit":"pt","width":800.0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    const std::string path = (dir.path() / (std::string(c.clock) + ".jsonl")).string();
    // The scales 1.5 and 2.0 are exact in single precision, so widening them to double adds no
    // stray digits to the expected text.
    const bool wall = std::string_view(c.clock) == "wall";
    {
      TraceWriter w = write_header(path, c.clock, 800, 600, wall ? 59.94 : 60.0, wall ? 1.5f : 2.0f);
      ASSERT_TRUE(w.close());
    }
    // The header is still in the writer's buffer until close flushes it, so the file is read only
    // afterwards.
    EXPECT_THAT(file_lines(path), ::testing::ElementsAre(c.line));
  }
}

// Runs three frames through a present log with one presented, one skipped and one unanswered, and
// checks the written lines, the time spent waiting and the printed summary.
TEST(TraceClose, LinesWaitingForPresentsAreWrittenWithinTheGraceAndThePresentsSummarised) {
  const base::testing::TempDir dir("kelp-trace-close");
  const std::string path = (dir.path() / "run.jsonl").string();
  const auto base = std::chrono::steady_clock::now();
  present_time::Feedback feedback;
  TraceWriter w = write_header(path, "wall", 100, 100, 60, 1);
  // The exchange hands the feedback over once and leaves an empty set for later polls. The
  // callback refers to the local variable, which is declared before the writer and so outlives it.
  w.attach_present_log(present_time::PresentTimeLog(base, [&] { return std::exchange(feedback, {}); }));
  for (std::uint64_t id = 0; id < 3; ++id)
    ASSERT_TRUE(w.write_line("{\"t\":" + std::to_string(id) + ",\"target_ms\":10", id, true));
  // Then frame 0 turns out presented and frame 1 not; frame 2's feedback never comes.
  feedback = {{0, base + std::chrono::milliseconds(16)}, {1, std::nullopt}};
  ::testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(w.close());
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Frame 2 stays unanswered, so close must use its whole 150 ms grace. The upper bound is loose
  // to allow for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::seconds(2));
  const std::vector<std::string> lines = file_lines(path);
  // The header and three frames.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "{\"t\":0,\"target_ms\":10,\"present_ms\":16}");
  EXPECT_EQ(lines[2], "{\"t\":1,\"target_ms\":10,\"present_ms\":null}");
  // An unanswered frame gets no present_ms at all, which keeps it apart from the null of a frame
  // known to be skipped.
  EXPECT_EQ(lines[3], "{\"t\":2,\"target_ms\":10}");
  // Frame 2 counts among the 3 frames but is neither presented nor skipped. The one presented
  // frame has lag 16 - 10 = 6 ms, so both percentiles and the maximum agree, and a single present
  // gives no interval.
  EXPECT_EQ(said,
            "present: 3 frames, 1 presented, 1 skipped at 60 Hz; interval none; 0 bunched (<2 ms), 0 missed (>25.00 "
            "ms); lag p50 6.00 p95 6.00 max 6.00 ms\n");
}

// With neither a present log nor attached statistics, close has nothing to print, and write_line
// itself supplies the closing brace of the frame line.
TEST(TraceClose, AWriterWithoutPresentsWritesEveryLineAtOnceAndPrintsNothing) {
  const base::testing::TempDir dir("kelp-trace-plain");
  const std::string path = (dir.path() / "run.jsonl").string();
  TraceWriter w = write_header(path, "virtual", 100, 100, 60, 1);
  ASSERT_TRUE(w.write_line("{\"t\":0.0", std::nullopt, true));
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(w.close());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(file_lines(path), ::testing::ElementsAre(::testing::StartsWith("{\"clock\""), "{\"t\":0.0}"));
}

// Looking up a known path uses up no number, so after a and a/b the next new path gets 3.
TEST(TraceIds, AKeyPathKeepsItsIdAndNewPathsCountOn) {
  const base::testing::TempDir dir("kelp-trace-ids");
  TraceWriter w = write_header((dir.path() / "ids.jsonl").string(), "virtual", 10, 10, 60, 1);
  const std::uint32_t a = w.element_id("a"), b = w.element_id("a/b");
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(w.element_id("a"), a);
  EXPECT_EQ(w.element_id("c"), 3u);
}

TEST(TraceNumbers, FractionalNumbersTakeTheirShortestFormWithAFractionOnWholeValues) {
  // The JSON form changes to an exponent for the very small and very large values here, such as
  // 1e-7 and 1e16, while the plain form writes out every digit and drops the .0 of whole numbers.
  const struct {
    double v;
    const char* json;
    const char* plain;
  } cases[] = {
      {16.0, "16.0", "16"},          {16.667, "16.667", "16.667"}, {0.5, "0.5", "0.5"},
      {1e-5, "0.00001", "0.00001"},  {1e-7, "1e-7", "0.0000001"}, {-2.5e-6, "-2.5e-6", "-0.0000025"},
      {1e16, "1e16", "10000000000000000"}, {123456789012345.0, "123456789012345.0", "123456789012345"},
      {0.0, "0.0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    write_number(out, c.v);
    EXPECT_EQ(out, c.json);
    EXPECT_EQ(plain_number(c.v), c.plain);
  }
  std::string nan;
  // JSON has no NaN, so null stands in its place.
  write_number(nan, std::nan(""));
  EXPECT_EQ(nan, "null");
  // 0.125 is exact in binary, so 12.5 hundredths is a true tie and becomes 13.
  EXPECT_EQ(round_to(0.125, 2), 0.13);   // halves away from zero
  EXPECT_EQ(round_to(-0.125, 2), -0.13);
  EXPECT_EQ(quantise(std::nan(""), 100), 0);
  // 1e302 is far beyond 64 bits; the result stops at the largest integer.
  EXPECT_EQ(quantise(1e300, 100), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace kelp::tooling::trace
