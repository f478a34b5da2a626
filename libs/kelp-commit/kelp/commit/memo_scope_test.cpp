/*
 * Drives memo scopes through their guards and checks what is left on the stack of open scopes. A
 * scope is opened with a table and an environment, builders run under keys inside it, and closing
 * hands back what it gathered, which can then be merged into a table and the run's stamps. The
 * stack outlives a single test, so tests that open scopes must bring the count back to zero or
 * later counts are off. The last tests compare environment keys and need no scope, apart from the
 * death test, which needs the stack empty.
 */
#include "kelp/commit/memo_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelp::commit {
namespace {

memo::MemoTable table_with_entry() {
  memo::MemoTable t;
  t.entries.emplace("a/b", memo::MemoEntry{});
  return t;
}

TEST(MemoScope, CloseGivesTheTableBackAndDisarmsTheGuard) {
  MemoScopeGuard guard = open_view_scope(table_with_entry(), ViewEnv{.scale = 2});
  EXPECT_EQ(open_scopes(), 1u);
  MemoScope scope = close_scope(guard);
  EXPECT_FALSE(guard.armed());
  // ASSERT, because the next line dereferences the table: a failure has to leave the test here.
  ASSERT_TRUE(scope.table);
  EXPECT_TRUE(scope.table->entries.contains("a/b"));
  EXPECT_EQ(scope.scale, 2.0f);
  EXPECT_EQ(open_scopes(), 0u);
}

// The guard lives inside the braces of the throwing statement, so unwinding destroys it while
// still armed, before the count is read.
TEST(MemoScope, AnUnwindingRunLeavesNoScopeBehind) {
  EXPECT_THROW(
      {
        MemoScopeGuard guard = open_view_scope(table_with_entry(), ViewEnv{});
        memo_scoped(5, []() -> int { throw std::runtime_error("builder failed"); });
      },
      std::runtime_error);
  EXPECT_EQ(open_scopes(), 0u);
}

TEST(MemoScope, ADisarmedGuardLeavesTheStackAlone) {
  MemoScopeGuard outer = open_view_scope(memo::MemoTable{}, ViewEnv{});
  {
    MemoScopeGuard inner = open_view_scope(memo::MemoTable{}, ViewEnv{});
    // Once disarmed, the guard's destructor no longer removes its scope, which therefore outlives
    // the block.
    inner.disarm();
  }
  EXPECT_EQ(open_scopes(), 2u);
  // The count goes from 2 to 3 here, back to 2 with the next close, then to 1: closing goes by the
  // stack, not by which guard is passed.
  MemoScopeGuard again = open_view_scope(memo::MemoTable{}, ViewEnv{});
  close_scope(again);
  close_scope(outer);  // takes the top one: the disarmed guard's
  EXPECT_EQ(open_scopes(), 1u);
  // A guard that opened nothing is enough to close the scope still left, the one `outer` opened.
  MemoScopeGuard cleanup;
  close_scope(cleanup);
  EXPECT_EQ(open_scopes(), 0u);
}

TEST(MemoScope, ScopedKeysNestAndAreRestoredWhenABuilderThrows) {
  EXPECT_EQ(memo_scoped(3, [] { return current_scope_key(); }), 0u);  // no scope: runs plainly
  MemoScopeGuard guard = open_view_scope(memo::MemoTable{}, ViewEnv{});
  // The current key goes 0, 1, 2, and after the throw back to 1, then 0 once the outer builder
  // returns.
  memo_scoped(1, [] {
    EXPECT_EQ(current_scope_key(), 1u);
    EXPECT_THROW(memo_scoped(2, []() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(current_scope_key(), 1u);
    return 0;
  });
  EXPECT_EQ(current_scope_key(), 0u);
  close_scope(guard);
}

// A re-run request marks only the innermost scope; without a scope nothing is
// asked.
TEST(MemoScope, ARerunRequestMarksTheInnermostScope) {
  // Must not be kept for a scope opened later: `out.rerun` would then not be 0.
  request_rerun();
  MemoScopeGuard outer = open_view_scope(memo::MemoTable{}, ViewEnv{});
  MemoScopeGuard inner = open_view_scope(memo::MemoTable{}, ViewEnv{});
  // Running under a key opens no scope of its own, so the request made inside lands on `inner`.
  memo_scoped(42, [] {
    request_rerun();
    return 0;
  });
  // Innermost first, since each close takes the top scope.
  const MemoScope in = close_scope(inner);
  const MemoScope out = close_scope(outer);
  EXPECT_EQ(in.rerun, 1);
  EXPECT_EQ(out.rerun, 0);
}

// A run is counted; each memo is recorded under the scope key current where it
// was made, and merging the run stamps it with the run.
TEST(MemoScope, RecordsCarryTheirScopeKeyIntoTheRunsStamps) {
  memo::MemoRuns runs;
  // Opening with `runs` is what counts the run: it reads 1 before any memo is recorded.
  MemoScopeGuard guard = open_view_scope(memo::MemoTable{}, ViewEnv{}, &runs);
  EXPECT_EQ(runs.run, 1u);
  record_memo({.key_path = "view"}, {"row"});
  memo_scoped(42, [] {
    record_memo({.key_path = "row"});
    return 0;
  });
  MemoScope scope = close_scope(guard);
  memo::MemoTable table;
  merge_run(scope, table, &runs);
  EXPECT_EQ(table.entries.size(), 2u);
  ASSERT_EQ(runs.stamps.size(), 2u);
  EXPECT_EQ(runs.stamps.at("view").scope_key, 0u);
  EXPECT_EQ(runs.stamps.at("view").recorded, std::vector<std::string>{"row"});
  EXPECT_EQ(runs.stamps.at("row").scope_key, 42u);
  EXPECT_EQ(runs.stamps.at("row").run, 1u);
}

TEST(MemoScope, EqualEnvironmentsGiveEqualKeys) {
  const ViewEnv a{.appearance = 1, .scale = 2, .key_pair = {3, 4}};
  ViewEnv b = a;
  EXPECT_EQ(environment_key(a), environment_key(b));
  // An override holding zeros still differs from none at all, so its presence counts besides its
  // values.
  b.colour_override = std::array<std::uint8_t, 2>{0, 0};
  EXPECT_NE(environment_key(a), environment_key(b));
}

// The scroll bars a view's bars were built for count: a different mode, or a
// switch that changes how the bars of that mode behave, gives another key.
TEST(MemoScope, TheWindowsScrollBarsTakePartInTheKey) {
  using el::ScrollBarContext;
  using el::ScrollBarMode;
  const ScrollBarContext automatic{.window = 1, .mode = ScrollBarMode::Automatic};
  const ScrollBarContext always{.window = 1, .mode = ScrollBarMode::Always};
  // Which window the bars belong to is left out of the key. `automatic_hides` counts under
  // Automatic but not under Always, while `track_click_jumps` counts under Always too.
  const struct {
    const char* what;
    std::optional<ScrollBarContext> a, b;
    bool same_key;
  } cases[] = {
      {"the same bars", automatic, automatic, true},
      {"bars of another window", automatic, ScrollBarContext{.window = 2, .mode = ScrollBarMode::Automatic}, true},
      {"always against when scrolling", always, ScrollBarContext{.window = 1, .mode = ScrollBarMode::WhenScrolling},
       false},
      {"always against automatic", always, automatic, false},
      {"no window's bars", std::nullopt, automatic, false},
      {"automatic bars that stay", automatic,
       ScrollBarContext{.window = 1, .mode = ScrollBarMode::Automatic, .automatic_hides = false}, false},
      {"bars that always show, hiding switched", always,
       ScrollBarContext{.window = 1, .mode = ScrollBarMode::Always, .automatic_hides = false}, true},
      {"bars that always show, jumping to a track press", always,
       ScrollBarContext{.window = 1, .mode = ScrollBarMode::Always, .track_click_jumps = true}, false},
  };
  // Scale is equal on both sides, so only the bars can part the keys.
  for (const auto& c : cases) {
    const ViewEnv a{.scale = 2, .scroll_bars = c.a};
    const ViewEnv b{.scale = 2, .scroll_bars = c.b};
    EXPECT_EQ(environment_key(a) == environment_key(b), c.same_key) << c.what;
  }
}

// The statement dies in a child process, so this one lives on. With a scope still open the close
// would succeed, as it does for a fresh guard above.
TEST(MemoScopeDeathTest, ClosingWithoutAnOpenScopeStops) {
  MemoScopeGuard guard;
  EXPECT_DEATH(close_scope(guard), "memo scope");
}

}  // namespace
}  // namespace kelp::commit
