#include "kelp/runtime/reads/layout_reads.h"

#include <gtest/gtest.h>

#include <map>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/testing/flat_nodes.h"
#include "kelp/el/handlers.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/index/flat_keys.h"

namespace kelp::runtime::layout_read {
namespace {

using commit::FlatList;
using commit::FlatNode;
using commit::testing::flat_node;

void anchor(FlatNode& n, const char* key, std::uint8_t side, float gap) {
  auto& spec = commit::visual_mut(n).anchor;
  spec.key = key;
  spec.side = side;
  spec.gap = gap;
}

// root (window 400 x 300) > scroller (id 2, scrolled by 0, 30) > [button "b", card "card" > label]
// > popup anchored below "b" > tip
struct Scene {
  FlatList nodes;
  std::map<commit::NodeId, ScrollOffset> scroll{{2, {0, 30}}};
  ReadScene scene;
  LayoutReads reads;
  KeyIndex index;
  std::uint64_t generation = 1;

  Scene() {
    nodes.push_back(flat_node(std::nullopt, "root", "root", {0, 0, 400, 300}, 1));
    nodes.push_back(flat_node(0, "root/scroller", "scroller", {0, 0, 400, 300}, 2));
    nodes.push_back(flat_node(1, "root/scroller/b", "b", {10, 100, 60, 120}, 3));
    nodes.push_back(flat_node(1, "root/scroller/card", "card", {10, 200, 110, 250}, 4));
    nodes.push_back(flat_node(3, "root/scroller/card/#0", std::nullopt, {20, 210, 100, 230}, 5));
    nodes.push_back(flat_node(0, "root/popup", "popup", {0, 0, 80, 40}, 6));
    anchor(nodes.back(), "b", 1, 4);
    nodes.push_back(flat_node(5, "root/popup/tip", "tip", {5, 5, 25, 15}, 7));
    scene.window_width = 400;
    scene.window_height = 300;
    scene.scroll_offset = [this](commit::NodeId id) -> std::optional<ScrollOffset> {
      const auto found = scroll.find(id);
      return found == scroll.end() ? std::nullopt : std::optional(found->second);
    };
    // The button as shown: scrolled when asked.
    scene.visual_rect = [this](std::span<const FlatNode> ns, std::uint32_t i, bool scrolled) {
      commit::Rect r = ns[i].rect;
      if (scrolled && ns[i].parent == 1u) {
        r.y0 -= static_cast<float>(scroll[2].y);
        r.y1 -= static_cast<float>(scroll[2].y);
      }
      return r;
    };
  }
  ReadState state() { return {reads, index, stamp_of(generation, nodes), nodes, scene}; }
  Answer one(std::string_view key) { return answer_one(scene, nodes, nullptr, key); }
  std::string window(std::string_view key) { return std::string(kWindowPrefix) + std::string(key); }
};

TEST(NodeRect, LayoutAndWindowCoordinates) {
  Scene s;
  EXPECT_EQ(node_rect(s.scene, s.nodes, 4, false), (el::Rect{20, 210, 80, 20}));
  EXPECT_EQ(node_rect(s.scene, s.nodes, 4, true), (el::Rect{20, 180, 80, 20}));  // scrolled by 30
  // The root and the scroller's own scroll are not applied to themselves.
  EXPECT_EQ(node_rect(s.scene, s.nodes, 1, true), (el::Rect{0, 0, 400, 300}));
}

TEST(NodeRect, ElementsUnderAnAnchoredElementFollowItsPlacement) {
  Scene s;
  // Layout: below the button's laid-out place (y1 120 + 4); window: below it as shown.
  EXPECT_EQ(node_rect(s.scene, s.nodes, 5, false), (el::Rect{10, 124, 80, 40}));
  EXPECT_EQ(node_rect(s.scene, s.nodes, 6, false), (el::Rect{15, 129, 20, 10}));
  EXPECT_EQ(node_rect(s.scene, s.nodes, 6, true), (el::Rect{15, 99, 20, 10}));
  // An anchor key that names nothing before the node leaves it where the layout put it.
  anchor(s.nodes[5], "tip", 1, 4);
  EXPECT_EQ(node_rect(s.scene, s.nodes, 6, true), (el::Rect{5, 5, 20, 10}));
}

TEST(AnswerOne, SpecialKeysAndAnchors) {
  Scene s;
  EXPECT_EQ(s.one("card"), (el::Rect{10, 200, 100, 50}));
  EXPECT_EQ(s.one(s.window("scroller/card")), (el::Rect{10, 170, 100, 50}));
  EXPECT_EQ(s.one("nothing"), std::nullopt);
  s.nodes[3].key = std::string(kSelectionKey);
  s.nodes[3].key_path = "root/scroller/" + std::string(kSelectionKey);
  EXPECT_EQ(s.one(kSelectionKey), std::nullopt);  // even with an element of that key
  s.nodes[2].key = "";
  s.nodes[2].key_path = "root/scroller/";
  EXPECT_EQ(s.one(kWindowPrefix), (el::Rect{10, 70, 50, 20}));  // the empty key, in the window

  // A text anchor answers only when no element does; its rectangle moves with its node.
  s.scene.anchor_rect = [](const KeyIndex*, std::span<const FlatNode>, std::string_view) -> std::optional<AnchorHit> {
    return AnchorHit{.node = 4, .rect = {30, 215, 50, 225}};
  };
  EXPECT_EQ(s.one(s.window("link")), (el::Rect{30, 185, 20, 10}));
  EXPECT_EQ(s.one("root"), (el::Rect{0, 0, 400, 300}));
}

std::vector<LayoutRead> reads_of(std::initializer_list<const char*> keys) {
  std::vector<LayoutRead> out;
  for (const char* k : keys) LayoutRead::merge(out, k, Tolerance{}, 0);
  return out;
}

TEST(AnswerQueries, ChangesAgainstTheStoredBaseline) {
  Scene s;
  ReadState st = s.state();
  EXPECT_TRUE(answer_queries(st, reads_of({"card", "gone"}), std::nullopt, false));  // nothing stored yet
  EXPECT_EQ(s.reads.answers.at("card"), (el::Rect{10, 200, 100, 50}));
  EXPECT_EQ(s.reads.reads.size(), 2u);
  EXPECT_FALSE(answer_queries(st, std::nullopt, std::nullopt, false));  // the registered reads again
  // 0.3 points: unchanged and not stored, so a second 0.3 is measured from the baseline.
  s.nodes[3].rect.x0 += 0.3f;
  EXPECT_FALSE(answer_queries(st, std::nullopt, std::nullopt, false));
  s.nodes[3].rect.x0 += 0.3f;
  EXPECT_TRUE(answer_queries(st, std::nullopt, std::nullopt, false));
  EXPECT_FLOAT_EQ(s.reads.answers.at("card")->x, 10.6f);
  // A read that starts to find its element changes; a final pass stores even unchanged.
  s.nodes[4].key = "gone";
  st.installed_stamp = stamp_of(++s.generation, s.nodes);  // a commit applied
  EXPECT_TRUE(answer_queries(st, std::nullopt, std::nullopt, false));
  s.nodes[3].rect.x0 += 0.1f;
  EXPECT_FALSE(answer_queries(st, std::nullopt, std::nullopt, true));
  EXPECT_FLOAT_EQ(s.reads.answers.at("card")->x, 10.7f);
  // No reads: nothing changes, nothing is stored, the registered reads become empty.
  EXPECT_FALSE(answer_queries(st, std::vector<LayoutRead>{}, std::nullopt, true));
  EXPECT_TRUE(s.reads.reads.empty());
  EXPECT_EQ(s.reads.answers.size(), 2u);
}

TEST(AnswerQueries, SelectionRectangles) {
  Scene s;
  std::vector<el::Rect> current{{1, 2, 3, 4}};
  s.scene.selection_rects = [&] { return current; };
  ReadState st = s.state();
  EXPECT_TRUE(answer_queries(st, reads_of({"card", kSelectionKey.data()}), std::nullopt, false));
  EXPECT_EQ(*s.reads.selection_rects, current);
  const SelectionRects held = s.reads.selection_rects;  // a context's copy
  current[0].x += 0.5f;
  EXPECT_FALSE(answer_queries(st, std::nullopt, std::nullopt, false));
  current.push_back({});
  EXPECT_TRUE(answer_queries(st, std::nullopt, std::nullopt, false));
  EXPECT_EQ(s.reads.selection_rects->size(), 2u);
  EXPECT_EQ(held->size(), 1u);  // replaced, not changed in place
}

TEST(SettleReads, AViewWhoseReadsAlwaysChangeRunsThreeTimes) {
  Scene s;
  ReadState st = s.state();
  int runs = 1;
  SettleSteps steps{
      .take_reads = [] { return reads_of({"card"}); },
      .nodes = [&] { return NodeSet{.nodes = s.nodes, .ranges = {}}; },
      .install_and_rerun =
          [&] {
            ++runs;
            s.nodes[3].rect.x0 += 10;  // every run moves the card
          },
  };
  s.reads.answers.emplace("stale", std::nullopt);
  settle_reads(st, steps);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(s.reads.answers.at("card")->x, 30);  // the final answers are stored
  EXPECT_FALSE(s.reads.answers.contains(std::string_view("stale")));

  // A view without reads clears the reads, the answers and the selection rectangles.
  s.reads.selection_rects = std::make_shared<const std::vector<el::Rect>>(1);
  settle_reads(st, {.take_reads = [] { return std::vector<LayoutRead>{}; }, .nodes = {}, .install_and_rerun = {}});
  EXPECT_TRUE(s.reads.answers.empty());
  EXPECT_TRUE(s.reads.selection_rects->empty());
}

TEST(SettleReads, SettledViewsRunOnceAndManyReadsUseATemporaryIndex) {
  Scene s;
  ReadState st = s.state();
  int runs = 1;
  std::vector<LayoutRead> many = reads_of({"root", "scroller", "b", "card", "popup", "tip", "x1", "x2", "x3"});
  settle_reads(st, {.take_reads = [&] { return many; },
                    .nodes = [&] { return NodeSet{.nodes = s.nodes, .ranges = {}}; },
                    .install_and_rerun = [&] { ++runs; }});
  EXPECT_EQ(runs, 2);  // the first answers change against nothing stored; the second run settles
  EXPECT_EQ(s.reads.answers.size(), 9u);
  EXPECT_FALSE(s.index.built_for);  // the runtime's index is not built for an uninstalled list
}

TEST(RefreshAnswers, RecomputesStoredAnswersInPlace) {
  Scene s;
  ReadState st = s.state();
  s.reads.answers.emplace("card", std::nullopt);
  s.reads.answers.emplace(s.window("tip"), std::nullopt);
  refresh_answers(st);
  EXPECT_EQ(s.reads.answers.at("card"), (el::Rect{10, 200, 100, 50}));
  EXPECT_EQ(s.reads.answers.at(s.window("tip")), (el::Rect{15, 99, 20, 10}));
}

struct Changes {
  std::vector<std::pair<bool, std::string>> queued;
  ChangeSteps steps{.is_exiting = [](std::uint32_t i) { return i == 4; },
                    .queue = [this](bool drawn, const std::string& key_path, const el::Rect&) {
                      queued.emplace_back(drawn, key_path);
                    }};
};

void on_layout(FlatNode& n, bool drawn) {
  el::Handlers h;
  (drawn ? h.on_drawn_layout_tx : h.on_layout_tx) = el::RectTxHandler([](el::HS, const el::Rect&, el::Tx&) {});
  n.handlers = el::Rc<el::Handlers>::make(std::move(h));
}

TEST(CollectChanges, DriftAddsUpAgainstTheLastReport) {
  Scene s;
  on_layout(s.nodes[3], false);
  on_layout(s.nodes[4], false);  // leaving: never reported
  LayoutChanges changes;
  Changes c;
  EXPECT_TRUE(collect_changes(changes, s.scene, s.nodes, c.steps, false, false));  // new: reported
  EXPECT_EQ(c.queued, (std::vector<std::pair<bool, std::string>>{{false, "root/scroller/card"}}));
  for (int frame = 1; frame <= 2; ++frame) {
    s.nodes[3].rect.x0 += 0.3f;
    EXPECT_EQ(collect_changes(changes, s.scene, s.nodes, c.steps, false, false), frame == 2) << frame;
  }
  EXPECT_EQ(c.queued.size(), 2u);
  // Silent passes take the new place without an event; no event until it moves again.
  s.nodes[3].rect.x0 += 5;
  EXPECT_FALSE(collect_changes(changes, s.scene, s.nodes, c.steps, true, false));
  EXPECT_FALSE(collect_changes(changes, s.scene, s.nodes, c.steps, false, false));
  EXPECT_EQ(c.queued.size(), 2u);
}

// A drawn layout is reported again only when one of its edges or sizes moved by more
// than half a point since the last report.
TEST(CollectChanges, DrawnLayoutsReportMovesOfMoreThanHalfAPoint) {
  struct Case {
    float dx0, dy0, dx1, dy1;  // the card's edges moved by
    bool reported;
  };
  const Case cases[] = {
      {0.5f, 0, 0.5f, 0, false},  // exactly half a point: not yet
      {0.6f, 0, 0.6f, 0, true},   {0, 0.5f, 0, 0.5f, false}, {0, 0.6f, 0, 0.6f, true},
      {0, 0, 0.5f, 0, false},     // a width of half a point more
      {0, 0, 0, 0.75f, true},     // a height of more than half a point more
  };
  for (const Case& c : cases) {
    Scene s;
    on_layout(s.nodes[3], true);
    LayoutChanges changes;
    Changes q;
    EXPECT_TRUE(collect_changes(changes, s.scene, s.nodes, q.steps, false, true));  // first sight
    commit::Rect& r = s.nodes[3].rect;
    r = {r.x0 + c.dx0, r.y0 + c.dy0, r.x1 + c.dx1, r.y1 + c.dy1};
    EXPECT_EQ(collect_changes(changes, s.scene, s.nodes, q.steps, false, true), c.reported)
        << c.dx0 << " " << c.dy0 << " " << c.dx1 << " " << c.dy1;
    EXPECT_EQ(q.queued.size(), c.reported ? 2u : 1u);
  }
}

TEST(CollectChanges, MovingTheWindowReportsDrawnLayoutsOnly) {
  Scene s;
  on_layout(s.nodes[2], true);
  on_layout(s.nodes[3], false);
  LayoutChanges changes;
  Changes c;
  collect_changes(changes, s.scene, s.nodes, c.steps, true, false);
  collect_changes(changes, s.scene, s.nodes, c.steps, true, true);
  std::int32_t streak = 5;
  EXPECT_FALSE(set_window_origin(changes, streak, 0, 0, s.scene, s.nodes, c.steps));  // not moved
  EXPECT_EQ(streak, 5);
  EXPECT_TRUE(set_window_origin(changes, streak, 100, 0, s.scene, s.nodes, c.steps));
  EXPECT_EQ(streak, 0);
  EXPECT_EQ(c.queued, (std::vector<std::pair<bool, std::string>>{{true, "root/scroller/b"}}));
  EXPECT_FLOAT_EQ(changes.baseline[1].at(3).x, 110);
}

}  // namespace
}  // namespace kelp::runtime::layout_read
