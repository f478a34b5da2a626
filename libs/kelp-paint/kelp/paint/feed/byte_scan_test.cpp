// The eight-at-a-time scan of a byte table finds the positions a byte-by-byte look finds:
// tables of every length around a word's, with other values at their ends, inside a
// word, across a word's edge and in the tail.
#include "kelp/paint/feed/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelp::paint::feed {
namespace {

std::vector<std::size_t> scanned(const std::vector<std::uint8_t>& bytes, std::uint8_t passed) {
  std::vector<std::size_t> out;
  each_other_than(bytes, passed, [&](std::size_t i) { out.push_back(i); });
  return out;
}

std::vector<std::size_t> looked_at(const std::vector<std::uint8_t>& bytes, std::uint8_t passed) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != passed) out.push_back(i);
  return out;
}

TEST(ByteScan, FindsWhatAByteByByteLookFinds) {
  struct Case {
    std::uint8_t passed;
    std::vector<std::size_t> others;  // where another value lies
  };
  const std::vector<Case> cases{
      {.passed = 0, .others = {}},
      {.passed = 2, .others = {0}},
      {.passed = 2, .others = {7, 8}},
      {.passed = 0, .others = {3, 15, 16, 24}},
      {.passed = 2, .others = {1, 2, 3, 4, 5, 6}},
      {.passed = 255, .others = {9, 22, 23}},
  };
  for (const Case& c : cases) {
    for (std::size_t length = 0; length <= 25; ++length) {
      for (const std::uint8_t other : {std::uint8_t(c.passed ^ 1), std::uint8_t(c.passed ^ 0x80)}) {
        std::vector<std::uint8_t> bytes(length, c.passed);
        for (const std::size_t at : c.others)
          if (at < length) bytes[at] = other;
        EXPECT_EQ(scanned(bytes, c.passed), looked_at(bytes, c.passed)) << "length " << length;
      }
    }
  }
}

}  // namespace
}  // namespace kelp::paint::feed
