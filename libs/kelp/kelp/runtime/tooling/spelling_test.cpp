/*
 * Checks that learning a word empties the thread's cache, both directly and through a window's
 * field menu, and that overlapping borrows stop the program.
 */
#include "kelp/runtime/tooling/spelling.h"

#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::tooling {
namespace {

TEST(Spelling, LearningForgetsEveryCachedResult) {
  const SpellRanges ranges = std::make_shared<const std::vector<std::pair<std::uint32_t, std::uint32_t>>>(
      std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 4}});
  {
    // The enclosing scope ends this borrow before learn_spelling takes its own, which would
    // otherwise be fatal.
    SpellingCache::Borrow cache = SpellingCache::borrow_mut();
    cache.entries()[1] = ranges;
    cache.entries()[2] = ranges;
  }
  // The local pointer and the two cache entries.
  EXPECT_EQ(ranges.use_count(), 3);
  learn_spelling("teh");
  EXPECT_EQ(ranges.use_count(), 1);  // the menu's copy outlives the cache entry
  learn_spelling("teh");
  EXPECT_TRUE(SpellingCache::borrow_mut().entries().empty());
}

// The field menu of every window learns a spelling by forgetting the cached results.
TEST(Spelling, AWindowsFieldMenuLearnsBySpellingForgetting) {
  runtime::paint::testing::Window w([](el::StateRef) { return el::El::column().key("app"); });
  ASSERT_TRUE(static_cast<bool>(w.rt.popups.field_hooks.learn_spelling));
  const SpellRanges ranges = std::make_shared<const std::vector<std::pair<std::uint32_t, std::uint32_t>>>();
  // The temporary borrow ends with the full statement, so the hook called next can take its own.
  SpellingCache::borrow_mut().entries()[7] = ranges;
  w.rt.popups.field_hooks.learn_spelling("teh");
  EXPECT_TRUE(SpellingCache::borrow_mut().entries().empty());
  EXPECT_EQ(ranges.use_count(), 1);
}

TEST(Spelling, SecondBorrowStops) {
  // The statement runs in a child process, so its held borrow leaves this thread's flag unset.
  EXPECT_DEATH(
      {
        SpellingCache::Borrow held = SpellingCache::borrow_mut();
        learn_spelling("word");
      },
      "RefCell already borrowed");
}

}  // namespace
}  // namespace kelp::runtime::tooling
