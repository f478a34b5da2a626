/*
 * Drives the scope stack through raw pushes and pops, the guard and `scoped_snapshot`, and tells
 * by the text that comes back whether a value was found or freshly copied. The tests share the
 * main thread's stack, so each one closes every scope it opens.
 */
#include "kelp/commit/commit_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace kelp::commit {
namespace {

struct ScopeTestNote {
  std::string text;
};

struct ScopeTestOther {
  int n = 0;
};

TEST(CommitScopeTest, APopOnAThreadThatNeverPushedLeavesAnEmptyStack) {
  // Starts at a value no empty stack reports, so the final 0 must come from the thread.
  std::size_t depth = 99;
  std::thread t([&] {
    commit_scope_pop();
    depth = commit_scope_depth();
  });
  t.join();
  EXPECT_EQ(depth, 0u);
}

TEST(CommitScopeTest, TwoPushesAndOnePopLeaveTheFirstScopeOnTop) {
  commit_scope_push();
  scoped_snapshot("price", ScopeTestNote{"outer"});
  commit_scope_push();
  EXPECT_EQ(scoped_snapshot("price", ScopeTestNote{"inner"})->text, "inner");
  commit_scope_pop();
  EXPECT_EQ(commit_scope_depth(), 1u);
  // "later" is ignored: with the inner scope gone, the lookup finds "outer" again.
  EXPECT_EQ(scoped_snapshot("price", ScopeTestNote{"later"})->text, "outer");
  commit_scope_pop();
  EXPECT_EQ(commit_scope_depth(), 0u);
}

TEST(CommitScopeTest, ASnapshotKeepsTheStateOfItsFirstLookWithinOneScope) {
  const CommitScopeGuard scope;
  const auto first = scoped_snapshot("price", ScopeTestNote{"10"});
  const auto second = scoped_snapshot("price", ScopeTestNote{"100"});
  // Compares the pointers: the second look returns the very same object, not an equal copy.
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->text, "10");
  // The type is part of the key: another type under the same key stands apart.
  EXPECT_EQ(scoped_snapshot("price", ScopeTestOther{7})->n, 7);
}

TEST(CommitScopeTest, WithoutAScopeEveryLookIsAFreshCopyKeptNowhere) {
  ASSERT_EQ(commit_scope_depth(), 0u);
  EXPECT_EQ(scoped_snapshot("price", ScopeTestNote{"10"})->text, "10");
  EXPECT_EQ(scoped_snapshot("price", ScopeTestNote{"100"})->text, "100");
  EXPECT_FALSE(scope_store(el::type_id_of<ScopeTestNote>(), "price", nullptr));
}

TEST(CommitScopeTest, AClosedScopeDropsItsSnapshots) {
  std::weak_ptr<const ScopeTestNote> kept;
  {
    const CommitScopeGuard scope;
    // The returned shared pointer dies with this statement, which leaves the scope as the only
    // owner; the weak pointer then shows when the scope lets go.
    kept = scoped_snapshot("price", ScopeTestNote{"10"});
    EXPECT_FALSE(kept.expired());
  }
  EXPECT_TRUE(kept.expired());
}

}  // namespace
}  // namespace kelp::commit
