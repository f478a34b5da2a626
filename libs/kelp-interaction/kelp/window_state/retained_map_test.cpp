/*
 * Builds small maps in which each path has its own identity, generation and companion record,
 * removes entries by key or by age, and compares the sorted paths left. The companion's size is
 * checked too, since it must shrink along with the entries.
 */
#include "kelp/window_state/retained_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelp::window_state::retained_map {
namespace {

std::vector<std::string> keys_of(const RetainedMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, e] : m.entries) out.push_back(k);
  // The unordered map has no fixed order, so the keys are sorted before comparing.
  std::sort(out.begin(), out.end());
  return out;
}

RetainedMap map_of(const std::vector<std::string>& paths) {
  RetainedMap m;
  std::uint64_t id = 0;
  for (const std::string& p : paths) {
    ++id;
    // Identity and generation both count up from 1 in list order, so the position of a path sets
    // its age.
    m.entries[p] = Entry{.record = std::make_shared<int>(0), .identity = id, .generation = id};
    m.companion[id] = std::make_shared<int>(0);
  }
  m.generation = id;
  return m;
}

TEST(RetainedMap, ForgettingAKeyRemovesTheElementAndWhatLiesUnderItOnly) {
  struct Case {
    const char* key;
    std::vector<std::string> left;
  };
  // Near misses sit beside true matches: "list/row7" holds "row" but goes on with 7, and "b/xa"
  // has an x before the "a".
  const std::vector<std::string> paths = {"a", "a/b", "x/a/b", "ab", "x/ab", "b/xa", "row", "list/row7", "list/row/l"};
  const std::vector<Case> cases = {
      {"a", {"ab", "b/xa", "list/row/l", "list/row7", "row", "x/ab"}},
      {"row", {"a", "a/b", "ab", "b/xa", "list/row7", "x/a/b", "x/ab"}},
      {"a/b", {"a", "ab", "b/xa", "list/row/l", "list/row7", "row", "x/ab"}},
      {"", paths},
  };
  for (const Case& c : cases) {
    RetainedMap m = map_of(paths);
    remove_keys(m, c.key);
    std::vector<std::string> want = c.left;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(keys_of(m), want) << c.key;
    EXPECT_EQ(m.companion.size(), m.entries.size()) << c.key;  // the companion follows the survivors
  }
}

TEST(RetainedMap, DropsEntriesNotSeenSinceTheViewRun) {
  RetainedMap m = map_of({"old", "seen", "new"});  // generations 1, 2, 3
  drop_older_than(m, 4);                           // no view run advanced the map: nothing goes
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"new", "old", "seen"}));
  // Generation 1 is below 2, so "old" goes, while "seen" at exactly 2 stays.
  drop_older_than(m, 2);
  EXPECT_EQ(keys_of(m), (std::vector<std::string>{"new", "seen"}));
  EXPECT_EQ(m.companion.size(), 2u);
}

}  // namespace
}  // namespace kelp::window_state::retained_map
