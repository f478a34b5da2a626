#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/motion/tracks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <unordered_set>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

// A 100 x 100 window; the root fills it. Node 1 lies 20 points below the
// window, node 2 40 points below; node 3 is new, inside node 2, and node 4 is
// new under the root, far off as well.
struct UnseenFixture {
  FlatList old_nodes, new_nodes;
  IdMap old_index, new_index;
  LastPaint paint{.valid = true};
  ScrollStates scrolls;
  int index_asked = 0;  // how often the marks asked for the new list's index

  UnseenFixture() {
    auto node = [](NodeId id, std::optional<std::uint32_t> parent, float y0, float y1) {
      FlatNode n{.parent = parent, .id = id};
      n.rect = {0, y0, 100, y1};
      return n;
    };
    old_nodes = {node(1, std::nullopt, 0, 100), node(2, 0, 120, 130), node(3, 0, 140, 150)};
    new_nodes = old_nodes;
    new_nodes.push_back(node(4, 2, 140, 150));
    new_nodes.push_back(node(5, 0, 400, 410));
    for (std::uint32_t i = 0; i < old_nodes.size(); ++i) old_index[old_nodes[i].id] = i;
    for (std::uint32_t i = 0; i < new_nodes.size(); ++i) new_index[new_nodes[i].id] = i;
    paint.visible = {1, 0, 0};
  }
  std::vector<std::uint8_t> marks(std::vector<ReusedSpan> spans = {}) {
    std::vector<std::uint8_t> out{7};
    unseen_marks({.old_nodes = old_nodes,
                  .new_nodes = new_nodes,
                  .paint = paint,
                  .old_index = old_index,
                  .new_index = [this]() -> const IdMap& {
                    ++index_asked;
                    return new_index;
                  },
                  .spans = spans,
                  .scroll_states = scrolls,
                  .window_width = 100,
                  .window_height = 100},
                 out);
    return out;
  }
};

TEST(UnseenNodes, OutOfReachAndUnseenBeforeAndNewNodesTakeTheirParentsMark) {
  UnseenFixture f;
  EXPECT_EQ(f.marks(), (std::vector<std::uint8_t>{0, 0, 1, 1, 0}));
  EXPECT_EQ(f.index_asked, 1);
}

TEST(UnseenNodes, ANodeSeenAtTheLastPaintIsNotUnseen) {
  UnseenFixture f;
  f.paint.visible = {1, 0, 1};
  EXPECT_EQ(f.marks(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

TEST(UnseenNodes, NoMarksWithoutAUsablePaintOrWhenNothingNeedsThem) {
  // The new list's index is asked for only once an old node the paint did not see must
  // be found in the new list.
  struct Case {
    const char* name;
    std::function<void(UnseenFixture&)> spoil;
    std::vector<ReusedSpan> spans;
    int index_asked;
  };
  const std::vector<Case> cases = {
      {"every node seen",
       [](UnseenFixture& f) {
         f.paint.visible = {1, 1, 1};
       },
       {},
       0},
      {"a paint of another list",
       [](UnseenFixture& f) {
         f.paint.visible = {1, 0};
       },
       {},
       0},
      {"no paint", [](UnseenFixture& f) { f.paint.valid = false; }, {}, 0},
      {"the unseen old nodes all lie in reused spans", [](UnseenFixture&) {}, {{1, 1, 2}}, 1},
  };
  for (const Case& c : cases) {
    UnseenFixture f;
    c.spoil(f);
    EXPECT_TRUE(f.marks(c.spans).empty()) << c.name;
    EXPECT_EQ(f.index_asked, c.index_asked) << c.name;
  }
}

TEST(UnseenNodes, AScrolledContainerBringsItsContentIntoReach) {
  UnseenFixture f;
  visual_mut(f.new_nodes[0]).scroll_kind = el::ScrollKind::Plain;
  f.scrolls[1] = ScrollState{.y = {.offset = 60}};
  // Scrolled by 60, node 2's content (140..150) shows at 80..90.
  EXPECT_EQ(f.marks(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

// Old nodes the last paint did not show: a visible node shows its
// ancestors; a nearly transparent one counts as unseen.
TEST(UnseenOldNodes, FollowTheLastPaint) {
  // 10 > 11 > 12, 10 > 13
  FlatList old_nodes(4);
  const std::array<std::optional<std::uint32_t>, 4> parents{std::nullopt, 0, 1, 0};
  for (std::uint32_t i = 0; i < 4; ++i) old_nodes[i] = FlatNode{.parent = parents[i], .id = 10 + i};
  struct Case {
    const char* what;
    LastPaint paint;
    std::vector<std::uint8_t> want;
  };
  const std::vector<Case> cases = {
      {"a visible leaf shows its ancestors",
       {.valid = true, .visible = {0, 0, 1, 0}, .opacity = {1, 1, 1, 1}},
       {0, 0, 0, 1}},
      {"painted all but transparent", {.valid = true, .visible = {0, 0, 1, 1}, .opacity = {1, 1, 0.001f, 1}}, {0, 0, 1, 0}},
      {"a stale paint", {.valid = false, .visible = {0, 0, 0, 0}, .opacity = {1, 1, 1, 1}}, {}},
      {"a paint of another list", {.valid = true, .visible = {0, 0, 0}, .opacity = {1, 1, 1}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(commit::motion::MotionTracks::sync(c.paint, old_nodes), c.want) << c.what;
  IdMap index{{10, 0}, {11, 1}, {12, 2}};
  EXPECT_FALSE(old_nodes_covered(old_nodes, index));
  index[13] = 3;
  EXPECT_TRUE(old_nodes_covered(old_nodes, index));
  EXPECT_TRUE(old_nodes_covered({}, {}));
}

// Old ids 10..19; the new list holds the same ids at the same places, plus `extra`
// appended, with `changed` new indices given another id.
struct IdLists {
  FlatList old_nodes, new_nodes;
};
IdLists id_lists(std::vector<std::size_t> changed, std::size_t extra = 0) {
  IdLists l;
  for (NodeId id = 10; id < 20; ++id) l.old_nodes.push_back(FlatNode{.id = id});
  l.new_nodes = l.old_nodes;
  for (std::size_t k = 0; k < extra; ++k) l.new_nodes.push_back(FlatNode{.id = 100 + k});
  for (const std::size_t i : changed) l.new_nodes[i].id += 1000;
  return l;
}

TEST(OldIdsInPlace, CarriedRunsAnswerAsTheNodeByNodeLook) {
  const SpliceRun at_2{.new_start = 2, .old_start = 2, .count = 4, .same_paths = true, .moved = true};
  const SpliceRun at_7{.new_start = 7, .old_start = 7, .count = 3, .same_paths = true};
  struct Case {
    const char* what;
    std::vector<std::size_t> changed;  // new indices outside every vouching run
    std::vector<SpliceRun> runs;
    bool vouched;  // the runs vouch for old index 3
    std::size_t extra = 0;
  };
  for (const Case& c : {
           Case{"no runs", {}, {}, false},
           Case{"runs, all in place", {}, {at_2, at_7}, true},
           Case{"runs, a node before them changed", {0}, {at_2, at_7}, true},
           Case{"runs, a node between them changed", {6}, {at_2, at_7}, true},
           Case{"runs, the last node changed", {9}, {at_2}, true},
           Case{"appended nodes", {}, {at_2, at_7}, true, 3},
           Case{"a run that moved", {}, {{.new_start = 3, .old_start = 2, .count = 4, .same_paths = true}}, false},
           Case{"a run under new paths", {}, {{.new_start = 2, .old_start = 2, .count = 4}}, false},
           Case{"a run past the old list",
                {},
                {{.new_start = 3, .old_start = 3, .count = 8, .same_paths = true}},
                false},
           Case{"runs out of order", {}, {at_7, at_2}, false},
           Case{"an empty run", {}, {{.new_start = 3, .old_start = 3, .same_paths = true}}, false},
       }) {
    IdLists l = id_lists(c.changed, c.extra);
    EXPECT_EQ(old_ids_in_place(l.old_nodes, l.new_nodes, c.runs), old_ids_in_place(l.old_nodes, l.new_nodes)) << c.what;
    // Another id at old index 3: read unless a run vouches for it.
    l.new_nodes[3].id += 1000;
    EXPECT_EQ(old_ids_in_place(l.old_nodes, l.new_nodes, c.runs), c.vouched && c.changed.empty()) << c.what;
    EXPECT_FALSE(old_ids_in_place(l.old_nodes, l.new_nodes)) << c.what;
  }
  // A longer old list is never in place, whatever the runs say.
  const IdLists l = id_lists({});
  EXPECT_FALSE(
      old_ids_in_place(l.old_nodes, std::span<const FlatNode>(l.new_nodes).first(5), std::vector<SpliceRun>{at_2}));
}

}  // namespace
}  // namespace kelp::commit::apply
