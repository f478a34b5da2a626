#include "kelp/runtime/reads/elements.h"

#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/commit/testing/flat_nodes.h"
#include "kelp/el/text_body.h"

namespace kelp::runtime {
namespace {

using commit::FlatList;
using commit::FlatNode;
using commit::testing::flat_node;

// root > [panel > [a, b], c]; drawn rectangles overlap: a (0,0 50x50), b (10,10 10x10),
// c (0,0 100x100) drawn last.
struct Painted {
  FlatList nodes;
  std::vector<el::Rect> drawn;
  std::vector<PaintEntry> paint;
  std::vector<std::size_t> order;
  std::vector<std::uint32_t> leaving;
  int contains_calls = 0;
  HitScene scene;

  Painted() {
    nodes.push_back(flat_node(std::nullopt, "root", "root"));
    nodes.push_back(flat_node(0, "root/panel", "panel"));
    nodes.push_back(flat_node(1, "root/panel/a", "a"));
    nodes.push_back(flat_node(1, "root/panel/b", "b"));
    nodes.push_back(flat_node(0, "root/c", "c"));
    drawn = {{0, 0, 200, 200}, {0, 0, 100, 100}, {0, 0, 50, 50}, {10, 10, 10, 10}, {0, 0, 100, 100}};
    paint.resize(nodes.size());
    refresh();
  }
  void refresh() {
    scene = HitScene{.nodes = nodes,
                     .paint_order = order,
                     .drawn = drawn,
                     .paint = paint,
                     .is_exiting = [this](std::uint32_t i) { return std::ranges::find(leaving, i) != leaving.end(); },
                     .node_contains = [this](std::uint32_t i, float x, float y) {
                       ++contains_calls;
                       const el::Rect& r = drawn[i];
                       return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
                     }};
  }
  std::optional<std::uint32_t> at(float x, float y, std::optional<std::string> scope = {}, bool transparent = false) {
    return elements::hit_at(scene, {.scope = std::move(scope), .reply = {}, .x = x, .y = y, .include_transparent = transparent});
  }
};

TEST(PointQueries, TopmostInPaintOrder) {
  Painted p;
  EXPECT_EQ(p.at(15, 15), 4u);  // c is painted last, though larger than b
  p.order = {0, 1, 4, 2, 3};    // c painted before the panel's children
  p.refresh();
  EXPECT_EQ(p.at(15, 15), 3u);
  EXPECT_EQ(p.at(30, 30), 2u);
  EXPECT_EQ(p.at(150, 150), 0u);
  EXPECT_EQ(p.at(300, 300), std::nullopt);
}

TEST(PointQueries, TransparentAndLeavingElementsAreSeeThrough) {
  Painted p;
  p.paint[4].opacity = 0;
  p.paint[3].opacity = NAN;
  EXPECT_EQ(p.at(15, 15), 2u);
  EXPECT_EQ(p.at(15, 15, std::nullopt, true), 4u);
  p.leaving = {4, 2};
  EXPECT_EQ(p.at(15, 15, std::nullopt, true), 3u);
  p.drawn.resize(3);  // nodes beyond the drawn rectangles have none
  p.refresh();
  EXPECT_EQ(p.at(15, 15, std::nullopt, true), 1u);
}

TEST(PointQueries, Scopes) {
  Painted p;
  EXPECT_EQ(p.at(15, 15, "panel"), 3u);        // c lies outside the scope
  EXPECT_EQ(p.at(80, 80, "panel"), 1u);        // the scope element itself
  EXPECT_EQ(p.at(80, 80, "root/panel/b"), std::nullopt);
  p.contains_calls = 0;
  EXPECT_EQ(p.at(15, 15, "nothing"), std::nullopt);
  EXPECT_EQ(p.contains_calls, 0);  // no hit test without a scope element
}

TEST(PointQueries, RepliesOnceAndQueriesFromRepliesWait) {
  Painted p;
  Tx tx;
  std::vector<PointQuery>& queries = tx.point_queries;  // replies queue onto the same list
  std::vector<PointQuery> pending;
  std::vector<std::optional<PointAnswer>> answers;
  auto cell = [](PointReply r) { return std::make_shared<std::optional<PointReply>>(std::move(r)); };
  const PointReplyCell shared = cell([&](const el::HandlerStates&, Tx&, std::optional<PointAnswer> a) { answers.push_back(a); });
  queries.push_back({.scope = {}, .reply = shared, .x = 15, .y = 15});
  queries.push_back({.scope = {}, .reply = shared, .x = 30, .y = 30});  // the same cell: dropped
  queries.push_back({.scope = "nothing",
                     .reply = cell([&](const el::HandlerStates&, Tx&, std::optional<PointAnswer> a) {
                       answers.push_back(a);
                       queries.push_back({.scope = {}, .reply = cell([](const el::HandlerStates&, Tx&, auto) {}), .x = 1, .y = 1});
                     }),
                     .x = 15,
                     .y = 15});
  int state = 0;
  const el::HandlerStates states{.primary = el::StateRef::of(state), .secondary = {}};
  bool needs_commit = false;
  elements::resolve_point_queries(queries, p.scene, states, tx, pending, needs_commit);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (PointAnswer{.key_path = "root/c", .key = "c"}));
  EXPECT_EQ(answers[1], std::nullopt);
  EXPECT_TRUE(needs_commit);
  EXPECT_TRUE(queries.empty());
  EXPECT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].x, 1);
}

TEST(KeyedPrefixMatch, Cases) {
  struct Case {
    const char* path;
    const char* selector;
    bool match;
  };
  const Case cases[] = {
      {"#0/list/#2/row", "list/row", true},     {"#0/list/#2/row/#1/label", "list/row", true},
      {"#0/a/#3/b/c", "a/b", true},             {"a/#1", "a/b", false},
      {"a/#/b", "a/b", false},                  {"a/#1x/b", "a/b", false},
      {"a/#1x/b", "a/#1x/b", true},             {"a/b", "", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(elements::keyed_prefix_match(c.path, c.selector), c.match) << c.path << " ~ " << c.selector;
}

TEST(PathEndsWith, Cases) {
  struct Case {
    const char* path;
    const char* target;
    bool match;
  };
  const Case cases[] = {
      {"kelp-frame/app/#2/row", "app/row", true},  {"#0/list/#2/row/#1/label", "list/row", false},
      {"#0/list/#2/row/#1", "list/row", true},     {"a/#1", "a/b", false},
      {"b", "a/b", false},                          {"a/#1x/b", "#1x/b", true},
      {"a/#/b", "a/b", false},                      {"a/b", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(elements::path_ends_with(c.path, c.target), c.match) << c.path << " ~ " << c.target;
}

TEST(FrameRoot, Darkness) {
  FlatList nodes{flat_node(std::nullopt, "root", "root"), flat_node(0, "root/x", "x")};
  auto dark = [&](el::Color c, bool transparent = false, std::optional<std::size_t> playground = {},
                  std::optional<el::Color> animated = {}) {
    paint_mut(nodes[0]).background = c;
    nodes[0].id = 7;
    return frame_root_is_dark(transparent, nodes, playground, [&](commit::NodeId id) {
      return id == 7 ? animated : std::nullopt;
    });
  };
  EXPECT_EQ(dark({0.1f, 0.1f, 0.1f, 0.5f}), std::nullopt);
  EXPECT_EQ(dark({0.2f, 0.2f, 0.2f, 0.6f}), true);
  EXPECT_EQ(dark({0.9f, 0.9f, 0.9f, 0.6f}), false);
  EXPECT_EQ(dark({0.1f, 0.1f, 0.1f, 1}, true), std::nullopt);
  EXPECT_EQ(dark({0.1f, 0.1f, 0.1f, 1}, false, 5), std::nullopt);  // a root past the list
  EXPECT_EQ(dark({0.1f, 0.1f, 0.1f, 1}, false, 1), std::nullopt);  // node 1 has no background
  EXPECT_EQ(dark({0.1f, 0.1f, 0.1f, 1}, false, {}, el::Color{0.9f, 0.9f, 0.9f, 1}), false);
  nodes[0].key = "kelp-frame";
  paint_mut(nodes[1]).background = {0, 0, 0, 1};
  EXPECT_EQ(frame_root(nodes, std::nullopt), 1u);
  EXPECT_EQ(frame_root_is_dark(false, nodes, std::nullopt, {}), true);
  EXPECT_EQ(frame_root({}, std::nullopt), std::nullopt);
}

TEST(EmptyLeafPaths, LeavesThatDrawNothing) {
  FlatList nodes{flat_node(std::nullopt, "root", {}), flat_node(0, "root/#0", {}), flat_node(0, "root/#1", {}),
                 flat_node(0, "root/#2", {}),         flat_node(0, "root/#3", {}), flat_node(0, "root/#4", {})};
  paint_mut(nodes[2]).background = {0, 0, 0, 0.1f};
  nodes[3].text = el::Rc<el::TextBody>::make(el::TextBody("x"));
  paint_mut(nodes[4]).border_width = 1;
  paint_mut(nodes[4]).border_color = {0, 0, 0, 0};  // an invisible border
  paint_mut(nodes[5]).border_width = 1;
  paint_mut(nodes[5]).border_color = {0, 0, 0, 1};
  EXPECT_EQ(empty_leaf_paths(nodes), (std::unordered_set<std::string>{"root/#0", "root/#3"}));
}

TEST(NodeForKeyPath, ExactPathsOnly) {
  FlatList nodes{flat_node(std::nullopt, "root", {}), flat_node(0, "root/a", "a")};
  commit::PathMap ids{{"root/a", 11}, {"root/b", 12}};
  commit::IdIndex index{{11, 1}, {12, 0}};
  EXPECT_EQ(node_for_key_path(ids, index, nodes, "root/a"), 1u);
  EXPECT_EQ(node_for_key_path(ids, index, nodes, "root/b"), std::nullopt);  // node 0's path differs
  EXPECT_EQ(node_for_key_path(ids, index, nodes, "root/c"), std::nullopt);
  EXPECT_EQ(node_for_key_path({}, index, nodes, "root/a"), std::nullopt);
}

}  // namespace
}  // namespace kelp::runtime
