/*
 * Checks which keys the filter keeps, and that it works in the vector it is handed.
 */
#include "kelp/playground/folder_keys.h"

#include <gtest/gtest.h>

namespace kelp::playground::live {
namespace {

using Keys = std::vector<std::string_view>;

TEST(StoryFilter, KeepsNamedOrUnnamedKeysInKeyOrder) {
  struct Case {
    Keys keys;
    std::vector<std::string> stored;
    bool open_by_default;
    Keys want;
  };
  // The saved order c, a must still give a, c; repeated or unknown saved names add nothing; case
  // matters; and a saved a/b does not match its descendant a/b/c.
  const Case cases[] = {
      {{"a", "a/b", "c"}, {"c", "a"}, false, {"a", "c"}},
      {{"a", "a/b", "c"}, {"c", "a"}, true, {"a/b"}},
      {{"a", "b"}, {}, true, {"a", "b"}},
      {{"a", "b"}, {}, false, {}},
      {{}, {"a"}, true, {}},
      {{"a", "b"}, {"b", "b", "gone"}, false, {"b"}},
      {{"Scenes", "Pages"}, {"scenes"}, false, {}},
      {{"a", "a/b/c"}, {"a/b"}, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter_folder_keys(c.keys, c.stored, c.open_by_default), c.want);
  }
}

TEST(StoryFilter, WorksInTheInputStorage) {
  Keys keys{"a", "b", "c"};
  // Room for 16 with only three keys makes the capacity check telling, as a fresh copy of two keys
  // would hardly end up with that capacity. The pointer is taken before the move.
  keys.reserve(16);
  const auto* storage = keys.data();
  const Keys out = filter_folder_keys(std::move(keys), {"b"}, true);
  EXPECT_EQ(out.data(), storage);
  EXPECT_EQ(out.capacity(), 16u);
  EXPECT_EQ(out, (Keys{"a", "c"}));
}

}  // namespace
}  // namespace kelp::playground::live
