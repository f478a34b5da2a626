#include "kelp/runtime/tooling/spelling.h"

#include <gtest/gtest.h>

namespace kelp::runtime::tooling {
namespace {

TEST(Spelling, LearningForgetsEveryCachedResult) {
  const SpellRanges ranges = std::make_shared<const std::vector<std::pair<std::uint32_t, std::uint32_t>>>(
      std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 4}});
  {
    SpellingCache::Borrow cache = SpellingCache::borrow_mut();
    cache.entries()[1] = ranges;
    cache.entries()[2] = ranges;
  }
  EXPECT_EQ(ranges.use_count(), 3);
  learn_spelling("teh");
  EXPECT_EQ(ranges.use_count(), 1);  // the menu's copy outlives the cache entry
  learn_spelling("teh");
  EXPECT_TRUE(SpellingCache::borrow_mut().entries().empty());
}

TEST(Spelling, SecondBorrowStops) {
  EXPECT_DEATH(
      {
        SpellingCache::Borrow held = SpellingCache::borrow_mut();
        learn_spelling("word");
      },
      "RefCell already borrowed");
}

}  // namespace
}  // namespace kelp::runtime::tooling
