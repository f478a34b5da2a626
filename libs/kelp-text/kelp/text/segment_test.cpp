// Grapheme and line boundaries over ICU: each thread reuses its iterators, so a
// text must segment the same whatever was segmented before it, on any thread.
#include "kelp/text/segment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kelp::text {
namespace {

struct Case {
  std::string text;
  Boundary kind;
  std::vector<std::uint32_t> expected;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"hello world", Boundary::line, {0, 6, 11}},
      // A break after a run of spaces, and a forced one after a newline.
      {"one  two\nthree", Boundary::line, {0, 5, 9, 14}},
      {"", Boundary::line, {0}},
      // A combining accent stays with its letter.
      {"e\u0301x", Boundary::grapheme, {0, 3, 4}},
      // Two regional indicators (surrogate pairs in UTF-16) make one flag.
      {"\U0001F1EB\U0001F1F7a", Boundary::grapheme, {0, 8, 9}},
      {"ab", Boundary::grapheme, {0, 1, 2}},
  };
  return all;
}

void expect_all_cases() {
  for (const Case& c : cases()) EXPECT_EQ(boundaries(Utf16Text(c.text), c.kind), c.expected) << c.text;
}

TEST(Segment, BoundariesDoNotDependOnTheTextSegmentedBefore) {
  expect_all_cases();
  // A long text of each kind in between, then the same cases again.
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "word\u00E9 ";
  EXPECT_EQ(boundaries(Utf16Text(long_text), Boundary::line).size(), 501u);
  EXPECT_EQ(boundaries(Utf16Text(long_text), Boundary::grapheme).size(), 3001u);
  expect_all_cases();
  // In reverse order too, switching kinds at every step.
  for (auto it = cases().rbegin(); it != cases().rend(); ++it) {
    EXPECT_EQ(boundaries(Utf16Text(it->text), it->kind), it->expected) << it->text;
  }
}

TEST(Segment, EachThreadSegmentsWithItsOwnIterators) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int round = 0; round < 20; ++round) expect_all_cases();
    });
  }
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace kelp::text
