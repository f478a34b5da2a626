#include "kelp/commit/visible_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"

namespace kelp::commit {
namespace {

// vp (y 100..200) > list > rows a..f, with a grandchild under b, and a node after
// the list's subtree that lies in the viewport too.
struct Fixture {
  runtime::virtual_list::VirtualStacks stacks;
  FlatList nodes;
  PathMap paths;
  IdMap ids;
  apply::LastPaint paint;

  Fixture() {
    stacks["vp/list"].list.viewport_key = "vp";
    stacks["vp/list"].list.pinned_keys = {"stale"};
    const auto row = [](std::string key) { return FlatNode{.parent = 1, .key_path = "vp/list/" + key, .key = key}; };
    nodes = {FlatNode{.key_path = "vp"},
             FlatNode{.parent = 0, .key_path = "vp/list"},
             row("a"),
             row("b"),
             FlatNode{.parent = 3, .key_path = "vp/list/b/text", .key = "text"},
             row("c"),
             row("d"),
             row("e"),
             FlatNode{.parent = 1, .key_path = "vp/list/#5"},
             row("f"),
             FlatNode{.parent = 0, .key_path = "vp/after", .key = "after"}};
    paint.valid = true;
    paint.rects = {{.y = 100, .height = 100}, {.y = 40, .height = 400},
                   {.y = 40, .height = 60},    // a: its bottom touches the viewport's top
                   {.y = 90, .height = 20},    // b: its bottom edge is inside
                   {.y = 95, .height = 10},    // b's text: not a row
                   {.y = 150, .height = 0},    // c: drawn with no height
                   {.y = 150, .height = 20},   // d
                   {.y = 190, .height = 20},   // e: its top is inside
                   {.y = 160, .height = 20},   // a child without a key
                   {.y = 200, .height = 20},   // f: its top touches the viewport's bottom
                   {.y = 120, .height = 20}};  // not in the list's subtree
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].id = i + 1;
      paths.emplace(nodes[i].key_path, nodes[i].id);
      ids.emplace(nodes[i].id, static_cast<std::uint32_t>(i));
    }
  }
  const std::vector<std::string>& keys() { return stacks["vp/list"].list.pinned_keys; }
};

TEST(VisibleRowKeys, TheStacksDirectChildrenThatMetTheViewportAtTheLastPaint) {
  Fixture f;
  visible_row_keys(f.stacks, f.nodes, f.paths, f.ids, f.paint);
  EXPECT_EQ(f.keys(), (std::vector<std::string>{"b", "d", "e"}));
}

TEST(VisibleRowKeys, NoRowsWithoutAPaintOfTheRetainedList) {
  struct Case {
    const char* name;
    void (*change)(Fixture&);
  };
  const Case cases[] = {
      {"no paint since the last commit", [](Fixture& f) { f.paint.valid = false; }},
      {"the list has grown since the paint", [](Fixture& f) { f.nodes.push_back(FlatNode{.key_path = "x"}); }},
      {"the stack is not in the list", [](Fixture& f) { f.paths.erase("vp/list"); }},
      {"the viewport is not in the list", [](Fixture& f) { f.paths.erase("vp"); }},
      {"the viewport's id now names another node", [](Fixture& f) { f.paths["vp"] = f.nodes[10].id; }},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.change(f);
    visible_row_keys(f.stacks, f.nodes, f.paths, f.ids, f.paint);
    EXPECT_TRUE(f.keys().empty()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit
