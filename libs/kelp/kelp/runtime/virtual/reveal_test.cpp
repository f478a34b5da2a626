// Finding the row a reveal request means and where it lies in its viewport.
#include "kelp/el/el.h"
#include "kelp/runtime/virtual/reveal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelp::runtime::virtual_list {

void PrintTo(const RevealTarget& t, std::ostream* os) {
  *os << "{" << t.viewport_key << " " << t.start << "+" << t.extent << " in " << t.viewport_extent << " / "
      << t.focus_start << "+" << t.focus_extent << " end " << t.content_end << "}";
}

namespace {

constexpr const char* kStack = "page/#2/list";

// Rows row-0 .. row-9 of estimate 20 with a gap of 4 between padding 3 and 5,
// placed 100 points into the viewport's content; row-3 measured at 50.
VirtualStacks stacks() {
  VirtualStackState state{kStack, {}};
  VirtualList& list = state.list;
  list.set_estimated_row_extent(20.0f);
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) keys.push_back("row-" + std::to_string(i));
  keys.push_back("list");
  list.set_row_keys(keys, 1, false, 0.0f);
  list.record_row_extent("row-3", 50.0f);
  list.gap = 4.0f;
  list.padding_start = 3.0f;
  list.padding_end = 5.0f;
  list.origin = 100.0f;
  list.viewport_extent = 300.0f;
  list.viewport_key = "page/#2";
  list.set_window(0, 2);  // the window does not matter
  VirtualStacks out;
  out.emplace(kStack, std::move(state));
  return out;
}

RevealTarget row_target(double start, double extent) {
  // 11 rows of 20 but row-3 of 50, with gaps of 4.
  const double content = 100.0 + 3.0 + (11 * 20.0 + 30.0 + 10 * 4.0) + 5.0;
  return {"page/#2", start, extent, 300.0, start, extent, content};
}

TEST(RevealRow, FindsTheRowTheKeyMeans) {
  const VirtualStacks all = stacks();
  struct Case {
    const char* target;
    std::optional<RevealTarget> expected;
  };
  const Case cases[] = {
      {"row-7", row_target(103.0 + 7 * 24.0 + 30.0, 20.0)},            // the whole key
      {"page/list/row-7", row_target(103.0 + 7 * 24.0 + 30.0, 20.0)},  // the stack named, then the row
      {"list/row-7", row_target(103.0 + 10 * 24.0 + 30.0, 20.0)},      // "list" is not the stack: the row "list"
      {"row-7/label", row_target(103.0 + 7 * 24.0 + 30.0, 20.0)},      // inside the row
      {"row-3", row_target(103.0 + 3 * 24.0, 50.0)},                   // measured extent
      {"page/row-1/x", std::nullopt},  // no row "row-1/x"; inside-row prefixes are "page", "page/row-1"
      {"row-42", std::nullopt},
      {"other/row-42", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(reveal_row(all, c.target, kStack), c.expected) << c.target;
}

TEST(RevealRow, NoStateOrNoRows) {
  EXPECT_EQ(reveal_row(stacks(), "row-7", "page/#2/other"), std::nullopt);
  VirtualStacks empty;
  empty.emplace(kStack, VirtualStackState{kStack, {}});
  EXPECT_EQ(reveal_row(empty, "row-7", kStack), std::nullopt);
  EXPECT_EQ(reveal_row(empty, "page/list/row-7", kStack), std::nullopt);
}

TEST(RevealRow, StackNamesMatchNamedComponentsOnly) {
  // A key path with positional parts and names beyond what the target names.
  VirtualStacks all;
  VirtualStackState state{"#0/app/#3/feed/rows", {}};
  state.list.set_estimated_row_extent(10.0f);
  state.list.set_row_keys({"a"}, 1, false, 0.0f);
  all.emplace(state.key_path, std::move(state));
  struct Case {
    const char* target;
    bool found;
  };
  const Case cases[] = {
      {"app/a", true},   {"app/feed/a", true},  {"app/feed/rows/a", true},
      {"feed/a", false}, {"app/rows/a", false}, {"app/feed/rows/more/a", false},
      {"#3/a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reveal_row(all, c.target, "#0/app/#3/feed/rows").has_value(), c.found) << c.target;
  }
}

}  // namespace
}  // namespace kelp::runtime::virtual_list
