// Row callables of a virtual stack find the view's state at every call.
#include "kelp/el/virtual_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// The state type the row callables are written for; the other two types differ from it so that
// their identities do not match.
struct Feed {
  std::vector<std::string> ids;
};
struct RowsStory {
  int shown = 0;
};
struct RowsStranger {};

// Neither callable captures a feed, so a record can be made before any feed exists, and the count
// is taken as given. The roles differ, "text" for "a" and "icon" otherwise, so that a test can
// tell rows apart. An index beyond the ids throws from at().
VirtualRows feed_rows(std::uint64_t count) {
  return virtual_rows::make(
      [](const Feed& feed, std::uint64_t i) { return "row-" + feed.ids.at(i); },
      [](const Feed& feed, std::uint64_t i) { return El(feed.ids.at(i) == "a" ? "text" : "icon"); }, count);
}

TEST(VirtualRowsRecord, CallablesTakeTheStateOfTheirType) {
  Feed feed{{"a", "b"}};
  RowsStory story;
  const VirtualRows rows = feed_rows(2);
  EXPECT_EQ(rows.row_count, 2u);

  struct Case {
    const char* name;
    HandlerStates states;
  };
  // Covers both ways state_for can succeed: the first and last cases match on the primary, the
  // middle one falls back to the secondary. In the last case the story is present but not looked
  // at.
  const Case cases[] = {
      {"the application's state", {StateRef::of(feed), std::nullopt}},
      {"playground showing a story: the feed as secondary", {StateRef::of(story), StateRef::of(feed)}},
      {"playground staging the feed itself", {StateRef::of(feed), StateRef::of(story)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows.row_key_fn(c.states, 0), "row-a") << c.name;
    EXPECT_EQ(rows.row_key_fn(c.states, 1), "row-b") << c.name;
    EXPECT_EQ(rows.row_view_fn(c.states, 0).role(), "text") << c.name;
    EXPECT_EQ(rows.row_view_fn(c.states, 1).role(), "icon") << c.name;
  }
  // The state is read at the call, not when the record was made.
  feed.ids[0] = "z";
  EXPECT_EQ(rows.row_key_fn({StateRef::of(feed), std::nullopt}, 0), "row-z");
}

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones, before other
// tests can start threads.
TEST(VirtualRowsRecordDeathTest, NeitherStateOfTheViewsType) {
  const VirtualRows rows = feed_rows(1);
  RowsStory story;
  RowsStranger stranger;
  // Fails in state_for because there is no secondary to fall back on.
  const HandlerStates alone{StateRef::of(story), std::nullopt};
  // Here a secondary exists, but its identity is not Feed's either.
  const HandlerStates both_other{StateRef::of(story), StateRef::of(stranger)};
  // Each EXPECT_DEATH runs its call in a child process, so the checks after it still run.
  EXPECT_DEATH(rows.row_key_fn(alone, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_view_fn(alone, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_key_fn(both_other, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_view_fn(both_other, 0), kVirtualRowsStateMismatch);
}

TEST(VirtualRowsBuilder, EstimateAtLeastOnePointAndExpand) {
  struct Case {
    float given;
    float stored;
  };
  // 0.5 and 1.5 show a floor at 1 and no rounding. NAN becomes 1 because std::fmax returns the
  // operand that is a number; std::max with the same argument order would keep the NaN.
  const Case cases[] = {{0.0f, 1.0f}, {-5.0f, 1.0f}, {0.5f, 1.0f}, {NAN, 1.0f}, {45.0f, 45.0f}, {1.5f, 1.5f}};
  for (const Case& c : cases) {
    const El stack = El::column().virtual_rows(feed_rows(3), c.given);
    EXPECT_EQ(stack.estimated_row_extent(), c.stored) << c.given;
    EXPECT_TRUE(stack.expand());
    // An assertion that ends the test, since the next lines dereference the record.
    ASSERT_TRUE(stack.virtual_rows());
    EXPECT_EQ(stack.virtual_rows()->row_count, 3u);
    // The builder moves the element along, so the finished stack is the record's one holder.
    EXPECT_EQ(stack.virtual_rows().use_count(), 1u);
  }
  // A plain column has no estimate at all, which differs from an estimate raised to 1.
  EXPECT_FALSE(El::column().estimated_row_extent());
  EXPECT_FALSE(El::column().virtual_rows());
}

TEST(VirtualRowsBuilder, SecondCallReplacesAndReleasesTheFirstRecord) {
  auto first_capture = std::make_shared<int>(1);
  // The strong pointer moves into the key callable below, so this weak one expires exactly when
  // that callable is destroyed.
  std::weak_ptr<int> first = first_capture;
  El stack = El::column().virtual_rows([keep = std::move(first_capture)](const Feed&, std::uint64_t) { return "x"; },
                                       [](const Feed&, std::uint64_t) { return El::group(); }, 1, 45.0f);
  EXPECT_FALSE(first.expired());
  // The builder returns a new element by value, so this assignment does not move the stack onto
  // itself.
  stack = std::move(stack).virtual_rows(feed_rows(2), 30.0f);
  EXPECT_TRUE(first.expired()) << "the first record and what its callables captured are released";
  EXPECT_EQ(stack.virtual_rows()->row_count, 2u);
  EXPECT_EQ(stack.estimated_row_extent(), 30.0f);
}

// How a view declares a long list: the stack sits directly in a scroll
// area, and rows are built from the state the commit hands in, not from
// anything the view captured.
TEST(VirtualRowsBuilder, ExampleFeedView) {
  const auto feed_view = [](const Feed& feed) {
    return El::column().child(El::column()
                                  .key("feed-rows")
                                  .virtual_rows([](const Feed& f, std::uint64_t i) { return "row-" + f.ids.at(i); },
                                                [](const Feed& f, std::uint64_t i) {
                                                  // Repeats the key that the first callable gives for
                                                  // the same index.
                                                  return El::text(f.ids.at(i)).key("row-" + f.ids.at(i));
                                                },
                                                feed.ids.size(), 45.0f));
  };
  Feed feed{{"a", "b", "c"}};
  const El root = feed_view(feed);
  EXPECT_TRUE(root.expand()) << "the scroll area's parent knows a stack below must be expanded";
  const El& stack = root.children().at(0);
  // Borrowed from root, which has to stay alive while rows is used.
  const VirtualRows& rows = *stack.virtual_rows();
  // Later, at a commit, the runtime passes the window's states.
  feed.ids.push_back("d");
  const HandlerStates states{StateRef::of(feed), std::nullopt};
  EXPECT_EQ(rows.row_count, 3u) << "the count is the one of the view's build";
  // Index 3 lies past the recorded count, yet the call works: the record does not check an index
  // against row_count, and the feed now has a fourth id.
  EXPECT_EQ(rows.row_key_fn(states, 3), "row-d");
  const El row = rows.row_view_fn(states, 1);
  EXPECT_EQ(row.key(), "row-b");
  ASSERT_TRUE(row.text_body());
  EXPECT_EQ(row.text_body()->text, "b");
}

}  // namespace
}  // namespace kelp::el
