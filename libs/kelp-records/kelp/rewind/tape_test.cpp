#include "kelp/rewind/tape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kelp::rewind {
namespace {

std::vector<std::uint32_t> words_of(const Tape& t) { return {t.words().begin(), t.words().end()}; }

std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// One frame at `time` with the given (id, values) records.
void frame(Tape& t, double time, const std::vector<std::pair<std::uint64_t, TapeValues>>& records) {
  t.begin_frame(time, {320, 200});
  for (const auto& [id, values] : records) t.record(id, "n" + std::to_string(id), values);
  t.end_frame();
}

TEST(RewindTape, FixedPointValues) {
  struct Case {
    float x, opacity;
    std::int32_t want_x, want_opacity;
  };
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case c : {Case{0.125f, 0.5f, 13, 500}, Case{-0.125f, 1.0f, -13, 1000}, Case{1e30f, 0.0f, 2147483647, 0},
                       Case{-1e30f, 0.0005f, -2147483647 - 1, 1}, Case{nan, nan, 0, 0}}) {
    const TapeValues v = tape_values(c.x, 0, 0, 0, c.opacity);
    EXPECT_EQ(v[0], c.want_x) << c.x;
    EXPECT_EQ(v[4], c.want_opacity) << c.opacity;
  }
}

TEST(RewindTape, WritesFirstRecordsWholeThenOnlyChanges) {
  Tape t(10, 1 << 20);
  const TapeValues a = tape_values(-0.125f, 2, 30, 40, 0.5f);
  frame(t, 0, {{7, a}});
  EXPECT_EQ(words_of(t), (std::vector<std::uint32_t>{0 * 32 + 31, bits(-13), 200, 3000, 4000, 500}));
  frame(t, 0.1, {{7, a}});  // unchanged: no words
  ASSERT_EQ(t.frames().size(), 2u);
  EXPECT_EQ(t.frames()[1].word_count, 0u);
  TapeValues b = a;
  b[4] = 1000;  // only the opacity
  frame(t, 0.2, {{7, b}});
  EXPECT_EQ(t.frames()[2].word_count, 2u);
  EXPECT_EQ(t.words()[t.words().size() - 2], 16u);
  EXPECT_EQ(t.words().back(), 1000u);
  EXPECT_EQ(t.names(), (std::vector<std::string>{"n7"}));
}

TEST(RewindTape, VanishedNodeGetsAnEmptyMaskAndReturnsWhole) {
  Tape t(10, 1 << 20);
  const TapeValues a = tape_values(1, 2, 3, 4, 1);
  const TapeValues b = tape_values(5, 6, 7, 8, 1);
  frame(t, 0, {{1, a}, {2, b}});
  frame(t, 1, {{2, b}});  // node 0 (id 1) is gone
  EXPECT_EQ(words_of(t).back(), 0u * 32);
  EXPECT_EQ(t.frames()[1].word_count, 1u);
  frame(t, 2, {{1, a}, {2, b}});  // back: all five values again
  EXPECT_EQ(t.frames()[2].word_count, 6u);
  EXPECT_EQ(t.words()[t.words().size() - 6], 0u * 32 + 31);
}

TEST(RewindTape, SecondRecordInOneFrameIsIgnored) {
  Tape t(10, 1 << 20);
  t.begin_frame(0, {1, 1});
  t.record(4, "first", tape_values(1, 1, 1, 1, 1));
  t.record(4, "second", tape_values(9, 9, 9, 9, 0));
  t.end_frame();
  EXPECT_EQ(t.words().size(), 6u);
  EXPECT_EQ(t.words()[1], 100u);
  EXPECT_EQ(t.names(), (std::vector<std::string>{"first"}));
}

TEST(RewindTape, StampWrapsToOneNeverZero) {
  EXPECT_EQ(next_stamp(std::numeric_limits<std::uint32_t>::max()), 1u);
  EXPECT_EQ(next_stamp(0), 1u);
  EXPECT_EQ(next_stamp(41), 42u);
}

TEST(RewindTape, TrimsToTheWindowAndFoldsDroppedFramesIntoTheBase) {
  Tape t(2, 1 << 20);
  for (int i = 0; i <= 20; ++i) frame(t, i * 0.5, {{1, tape_values(static_cast<float>(i), 0, 10, 10, 1)}});
  ASSERT_EQ(t.frames().front().time, 8.0);
  EXPECT_EQ(t.frames().size(), 5u);  // 8, 8.5, 9, 9.5, 10
  ASSERT_TRUE(t.base()[0].present);
  EXPECT_EQ(t.base()[0].values[0], 1500) << "the state at the end of the frame at 7.5";
  // Replaying the retained frames over the base gives the last recorded state.
  TapeValues state = t.base()[0].values;
  for (std::size_t w = 0; w < t.words().size();) {
    const std::uint32_t mask = t.words()[w++] % 32;
    for (int b = 0; b < 5; ++b)
      if ((mask & (1u << b)) != 0) state[b] = static_cast<std::int32_t>(t.words()[w++]);
  }
  EXPECT_EQ(state[0], 2000);
}

TEST(RewindTape, BudgetDropsFramesInsideTheWindowButKeepsTheNewest) {
  Tape t(100, 200);
  for (int i = 0; i < 10; ++i) frame(t, i, {{1, tape_values(static_cast<float>(i), 0, 0, 0, 1)}});
  // 80 bytes for the node and 2 for its label; 16 + 8 for each frame that moves it.
  EXPECT_EQ(t.frames().size(), 4u);
  EXPECT_LE(t.accounted_bytes(), 200u);
  EXPECT_EQ(t.frames().back().time, 9.0);
  Tape tiny(100, 0);
  frame(tiny, 0, {{1, tape_values(1, 1, 1, 1, 1)}});
  frame(tiny, 1, {{1, tape_values(2, 1, 1, 1, 1)}});
  ASSERT_EQ(tiny.frames().size(), 1u);
  EXPECT_GT(tiny.accounted_bytes(), 0u);
  EXPECT_EQ(tiny.frames().front().time, 1.0);
  // The node table only grows.
  EXPECT_EQ(tiny.names().size(), 1u);
}

TEST(RewindTape, EndWithoutABegunFrameDoesNothing) {
  Tape t(1, 1000);
  t.end_frame();
  EXPECT_TRUE(t.frames().empty());
  EXPECT_TRUE(t.words().empty());
}

}  // namespace
}  // namespace kelp::rewind
