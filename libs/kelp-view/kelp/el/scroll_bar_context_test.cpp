/*
 * Checks that nested scopes restore the context they replaced, and what happens once a thread's
 * slot is destroyed. The teardown cases run on a thread of their own, whose exit triggers the
 * destructors under test.
 */
#include "kelp/el/scroll_bar_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace kelp::el {
namespace {

// What a build started from a thread-local value's teardown finds: that value
// was made before the thread first told its bars anything, so the slot is
// destroyed first.
std::optional<ScrollBarContext> read_in_teardown;

// Thread-locals are destroyed in reverse order of construction, so a reader made before the slot
// is destroyed after it.
struct LateReader {
  ~LateReader() { read_in_teardown = scroll_bar_context(); }
};

struct LateBuild {
  ~LateBuild() { const ScrollBarContextScope bars({.mode = ScrollBarMode::Always}); }
};

TEST(ScrollBarContext, ABuildTellsItsBarsAndPutsTheEarlierContextBack) {
  EXPECT_FALSE(scroll_bar_context().has_value());
  {
    const ScrollBarContextScope window({.window = 1, .mode = ScrollBarMode::Always});
    {
      const ScrollBarContextScope overlay({.window = 2, .mode = ScrollBarMode::Automatic});
      EXPECT_EQ(scroll_bar_context()->window, 2u);
    }
    // Reading the outer mode again shows that the inner scope put back the earlier context instead
    // of clearing it.
    EXPECT_EQ(scroll_bar_context()->mode, ScrollBarMode::Always);
  }
  EXPECT_FALSE(scroll_bar_context().has_value());
}

TEST(ScrollBarContext, AfterTheThreadsSlotIsGoneBarsReadNoContext) {
  // Starts non-empty, so the last check passes only if the destructor ran and stored nullopt.
  read_in_teardown = ScrollBarContext{};
  std::thread([] {
    thread_local LateReader reader;
    (void)&reader;
    const ScrollBarContextScope bars({.window = 3, .mode = ScrollBarMode::Always});
  }).join();
  EXPECT_FALSE(read_in_teardown.has_value());
}

TEST(ScrollBarContextDeathTest, ABuildStartedAfterTheThreadsSlotIsGoneStops) {
  // The thread is started and joined inside the death statement, since the fatal stop ends the
  // whole process.
  EXPECT_DEATH(std::thread([] {
                 thread_local LateBuild late;
                 (void)&late;
                 const ScrollBarContextScope bars({.window = 3});
               }).join(),
               "cannot access a Thread Local Storage value during or after destruction");
}

}  // namespace
}  // namespace kelp::el
