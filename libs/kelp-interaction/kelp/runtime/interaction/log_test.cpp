/*
 * Fills the log with numbered lines, so that a line's number shows which ones were dropped and
 * whether the rest kept their order.
 */
#include "kelp/runtime/interaction/log.h"

#include <gtest/gtest.h>

#include <string>

namespace kelp::runtime::interaction {
namespace {

std::string line(int i) { return "press row-" + std::to_string(i); }

TEST(InteractionLog, FullLogDropsItsOldestHalfBeforeAppending) {
  InteractionLog log;
  for (int i = 1; i <= 512; ++i) log.push(line(i));
  ASSERT_EQ(log.size(), 512u);
  EXPECT_EQ(log.lines().front(), line(1));

  log.push(line(513));
  ASSERT_EQ(log.size(), 257u);
  for (std::size_t j = 0; j < log.size(); ++j) EXPECT_EQ(log.lines()[j], line(257 + static_cast<int>(j)));

  // The bound holds over a long stream, and the newest line is always last.
  for (int i = 514; i <= 5000; ++i) {
    log.push(line(i));
    ASSERT_LE(log.size(), 512u);
    ASSERT_EQ(log.lines().back(), line(i));
  }
}

TEST(InteractionLog, TakeEmptiesInOrder) {
  InteractionLog log;
  log.push("key Enter");
  log.push("key-up [redacted]");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"key Enter", "key-up [redacted]"}));
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace kelp::runtime::interaction
