// Row callables of a virtual stack find the view's state at every call.
#include "kelp/el/virtual_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// The one state type the row callables of `feed_rows` take. A call has to find a `Feed` among the
// states it is handed, in whichever slot it sits.
struct Feed {
  std::vector<std::string> ids;
};
struct Story {
  int shown = 0;
};
// A type no row callable takes. It fills the secondary slot in the death test, so that a full pair
// of wrong states is covered as well as a lone one.
struct Stranger {};

// `count` is only passed on as the row count and is not checked against the ids. The callables
// index with `at`, so a row past the end of `ids` throws instead of reading beyond it.
VirtualRows feed_rows(std::uint64_t count) {
  return virtual_rows::make(
      [](const Feed& feed, std::uint64_t i) { return "row-" + feed.ids.at(i); },
      [](const Feed& feed, std::uint64_t i) { return El(feed.ids.at(i) == "a" ? "text" : "icon"); }, count);
}

TEST(VirtualRowsRecord, CallablesTakeTheStateOfTheirType) {
  Feed feed{{"a", "b"}};
  Story story;
  const VirtualRows rows = feed_rows(2);
  EXPECT_EQ(rows.row_count, 2u);

  struct Case {
    const char* name;
    HandlerStates states;
  };
  // The feed stands alone, second and first in turn, and the expected rows stay the same: the
  // state is chosen by its type, not by its slot.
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

// Both callables are tried, since each looks up its state by itself. `EXPECT_DEATH` runs the call
// in a child process and matches the message against its error output.
TEST(VirtualRowsRecordDeathTest, NeitherStateOfTheViewsType) {
  const VirtualRows rows = feed_rows(1);
  Story story;
  Stranger stranger;
  const HandlerStates alone{StateRef::of(story), std::nullopt};
  const HandlerStates both_other{StateRef::of(story), StateRef::of(stranger)};
  EXPECT_DEATH(rows.row_key_fn(alone, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_view_fn(alone, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_key_fn(both_other, 0), kVirtualRowsStateMismatch);
  EXPECT_DEATH(rows.row_view_fn(both_other, 0), kVirtualRowsStateMismatch);
}

}  // namespace
}  // namespace kelp::el
