#include "kelp/commit/retained.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"

namespace kelp::commit {
namespace {

using el::El;

El rows_of(const std::vector<std::string>& keys) {
  El column = El::column().key("rows");
  for (const std::string& k : keys) column = std::move(column).child(El::group().key(k));
  return El::group().key("kelp-frame").child(std::move(column));
}

// After every install the id map gives each node of the list its index and holds no
// other id, whether the commit kept every node in place or moved, dropped or added some.
TEST(RetainedInstall, IdMapFollowsTheListAfterEveryCommit) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> commits;
  };
  const Case cases[] = {
      {"unchanged", {{"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}}},
      {"one dropped", {{"a", "b", "c"}, {"a", "c"}}},
      {"reordered", {{"a", "b", "c"}, {"c", "a", "b"}}},
      {"one added", {{"a", "b"}, {"a", "b", "c"}, {"a", "b", "c"}}},
      {"emptied and refilled", {{"a", "b"}, {}, {"a", "b"}}},
  };
  for (const Case& c : cases) {
    Retained r;
    for (std::size_t step = 0; step < c.commits.size(); ++step) {
      install(r, flatten_root(r, rows_of(c.commits[step]), 1.0f, {}));
      ASSERT_EQ(r.id_map.size(), r.list.size()) << c.name << ", commit " << step;
      for (std::uint32_t i = 0; i < r.list.size(); ++i) {
        const auto at = r.id_map.find(r.list[i].id);
        ASSERT_NE(at, r.id_map.end()) << c.name << ", commit " << step << ", node " << r.list[i].key_path;
        EXPECT_EQ(at->second, i) << c.name << ", commit " << step << ", node " << r.list[i].key_path;
      }
    }
  }
}

}  // namespace
}  // namespace kelp::commit
