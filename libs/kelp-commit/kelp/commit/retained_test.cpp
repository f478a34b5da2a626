#include "kelp/commit/retained.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/wrap_root.h"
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

// The window root's child list keeps its block from commit to commit: the next root's
// frame holds its child there.
TEST(RetainedFlatten, TheNextWindowRootTakesOverTheChildListOfTheLast) {
  Retained r;
  const El* last = nullptr;
  for (int commit = 0; commit < 3; ++commit) {
    El frame = wrap_root(El::column().key("rows").child(El::group().key("a")), 400, false, 1, nullptr,
                         std::move(r.root_children));
    const El* storage = frame.children().data();
    if (last != nullptr) {
      EXPECT_EQ(storage, last) << "commit " << commit;
    }
    install(r, flatten_root(r, std::move(frame), 1.0f, {}));
    ASSERT_EQ(r.list.size(), 3u) << "commit " << commit;
    EXPECT_EQ(r.list[1].key, "rows") << "commit " << commit;
    EXPECT_EQ(r.list[2].parent, 1u) << "commit " << commit;
    EXPECT_TRUE(r.root_children.empty()) << "commit " << commit;
    EXPECT_EQ(r.root_children.data(), storage) << "commit " << commit;
    last = storage;
  }
}

}  // namespace
}  // namespace kelp::commit
