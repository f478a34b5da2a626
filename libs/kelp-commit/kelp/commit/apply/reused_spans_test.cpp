#include "kelp/commit/apply/reused_spans.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::apply {
namespace {

// A root and five (or `count` - 1) children at rest in the scene where they are laid out.
struct Fixture {
  kelp_motion::Scene scene;
  FlatList old_nodes;
  FlatList new_nodes;
  bool settle_pending = false;

  explicit Fixture(std::uint32_t count = 6) {
    for (std::uint32_t i = 0; i < count; ++i) {
      FlatNode n{.id = 10 + i};
      if (i > 0) n.parent = 0;
      n.frame = {0, 20.0f * static_cast<float>(i), 100, 20};
      old_nodes.push_back(n);
      scene.insert(n.id, {.parent = i > 0 ? std::optional<kelp_motion::NodeId>(10) : std::nullopt, .rect = n.frame},
                   false, 0);
    }
    new_nodes = old_nodes;
  }
  std::vector<ReusedSpan> spans(std::vector<SpliceRun> runs, ReuseGate gate = {}) {
    std::vector<ReusedSpan> out{{99, 99, 99}};
    reused_spans(gate, runs,
                 {.old_nodes = old_nodes, .new_nodes = new_nodes, .scene = scene, .settle_pending = settle_pending},
                 out);
    return out;
  }
};

SpliceRun run(std::uint32_t n, std::uint32_t o, std::uint32_t c) {
  return {.new_start = n, .old_start = o, .count = c, .same_paths = true};
}

TEST(ReusedSpans, BackToBackRunsMergeIntoOneSpan) {
  Fixture f;
  EXPECT_EQ(f.spans({run(1, 1, 2), run(3, 3, 3)}), (std::vector<ReusedSpan>{{1, 1, 5}}));
  EXPECT_EQ(f.spans({run(1, 1, 2), run(4, 4, 2)}), (std::vector<ReusedSpan>{{1, 1, 2}, {4, 4, 2}}));
}

TEST(ReusedSpans, AMovedFirstNodeIsLeftOutUnlessSomethingSettles) {
  Fixture f;
  f.new_nodes[1].frame.y = 5;  // laid out elsewhere now
  EXPECT_EQ(f.spans({run(1, 1, 3)}), (std::vector<ReusedSpan>{{2, 2, 2}}));
  EXPECT_TRUE(f.spans({run(1, 1, 1)}).empty());  // a single node that moved
  f.settle_pending = true;
  EXPECT_TRUE(f.spans({run(1, 1, 3)}).empty());
}

// A later node that fails the test is left out as a failing first node is: the nodes
// before and after it stay spans, unless something settles (the whole run is left) or
// the scene does not hold the node or sees it leaving (the rest of the run is left).
TEST(ReusedSpans, ALaterNodeThatFailsSplitsTheRunUnlessTheRestCannotBeKept) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    std::vector<SpliceRun> runs;
    std::vector<ReusedSpan> want;
  };
  const Case cases[] = {
      {"moved", [](Fixture& f) { f.new_nodes[3].frame.y = 5; }, {run(1, 1, 4)}, {{1, 1, 2}, {4, 4, 1}}},
      {"moved, the run's last node", [](Fixture& f) { f.new_nodes[5].frame.y = 5; }, {run(1, 1, 5)}, {{1, 1, 4}}},
      {"two moved side by side",
       [](Fixture& f) { f.new_nodes[2].frame.y = f.new_nodes[3].frame.y = 5; },
       {run(1, 1, 5)},
       {{1, 1, 1}, {4, 4, 2}}},
      {"the first and a later node moved",
       [](Fixture& f) { f.new_nodes[1].frame.y = f.new_nodes[3].frame.y = 5; },
       {run(1, 1, 5)},
       {{2, 2, 1}, {4, 4, 2}}},
      {"moved, then the next run",
       [](Fixture& f) { f.new_nodes[2].frame.y = 5; },
       {run(1, 1, 2), run(3, 3, 3)},
       {{1, 1, 1}, {3, 3, 3}}},
      {"moving in the scene",
       [](Fixture& f) {
         f.scene.spring1(13, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Fraction, 0.0f, 0.3f, 0.0f);
       },
       {run(1, 1, 5)},
       {{1, 1, 2}, {4, 4, 2}}},
      {"another text record",
       [](Fixture& f) { f.old_nodes[3].text = el::Rc<el::TextBody>::make(el::TextBody{}); },
       {run(1, 1, 5)},
       {{1, 1, 2}, {4, 4, 2}}},
      {"moved while something settles",
       [](Fixture& f) {
         f.new_nodes[3].frame.y = 5;
         f.settle_pending = true;
       },
       {run(1, 1, 5)},
       {}},
      {"leaving", [](Fixture& f) { f.scene.begin_exit(13); }, {run(1, 1, 5)}, {{1, 1, 2}}},
      {"not in the scene", [](Fixture& f) { f.scene.remove(*f.scene.slot_of(13)); }, {run(1, 1, 5)}, {{1, 1, 2}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.change(f);
    EXPECT_EQ(f.spans(c.runs), c.want) << c.name;
  }
}

// Eight failing nodes in a row leave the rest of the run to the per-node pass; seven do not.
TEST(ReusedSpans, ARowOfFailingNodesLeavesTheRestOfTheRun) {
  struct Case {
    std::uint32_t first_moved, moved;
    std::vector<ReusedSpan> want;
  };
  const Case cases[] = {
      {2, 7, {{1, 1, 1}, {9, 9, 11}}},
      {2, 8, {{1, 1, 1}}},
      {1, 7, {{8, 8, 12}}},  // the run's first node among them
      {1, 8, {}},
  };
  for (const Case& c : cases) {
    Fixture f(20);
    for (std::uint32_t i = c.first_moved; i < c.first_moved + c.moved; ++i) f.new_nodes[i].frame.y += 1;
    EXPECT_EQ(f.spans({run(1, 1, 19)}), c.want) << c.first_moved << " " << c.moved;
  }
}

// A run that moved its nodes out of the old list left placeholders there, which keep
// the ids and the frames: their pairs are asked without reading the rest of the old
// node. The spans are those the same runs give when each old node is read whole.
TEST(ReusedSpans, AMovedRunGivesTheSpansOfTheSameRunReadWhole) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    std::vector<SpliceRun> runs;
  };
  const Case cases[] = {
      {"unchanged", [](Fixture&) {}, {run(1, 1, 5)}},
      {"a later node laid out elsewhere", [](Fixture& f) { f.new_nodes[3].frame.y = 5; }, {run(1, 1, 5)}},
      {"the first node laid out elsewhere", [](Fixture& f) { f.new_nodes[1].frame.y = 5; }, {run(1, 1, 5)}},
      {"a text carried along",
       [](Fixture& f) { f.new_nodes[2].text = el::Rc<el::TextBody>::make(el::TextBody{}); },
       {run(1, 1, 5)}},
      {"moving in the scene",
       [](Fixture& f) {
         f.scene.spring1(13, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Fraction, 0.0f, 0.3f, 0.0f);
       },
       {run(1, 1, 5)}},
      {"leaving", [](Fixture& f) { f.scene.begin_exit(13); }, {run(1, 1, 5)}},
      {"two runs", [](Fixture& f) { f.new_nodes[2].frame.y = 5; }, {run(1, 1, 2), run(3, 3, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool copied_first : {false, true}) {
      SCOPED_TRACE(copied_first ? "the first run copied" : "every run moved");
      std::vector<SpliceRun> moved = c.runs;
      for (std::size_t k = 0; k < moved.size(); ++k) moved[k].moved = !(copied_first && k == 0);
      Fixture f;
      for (const SpliceRun& r : moved) {
        if (!r.moved) continue;
        for (std::uint32_t k = 0; k < r.count; ++k) {
          f.new_nodes[r.new_start + k] = std::move(f.old_nodes[r.old_start + k]);
          leave_placeholder(f.old_nodes[r.old_start + k]);
        }
      }
      c.change(f);
      EXPECT_EQ(f.spans(moved), f.spans(c.runs));
    }
  }
}

TEST(ReusedSpans, NoSpansWhenTheCommitForbidsReuseOrTheFirstNodeLeaves) {
  for (const ReuseGate gate :
       {ReuseGate{.reduced_motion_changed = true}, ReuseGate{.first_apply = true}, ReuseGate{.secret_hidden = true},
        ReuseGate{.tx_reset = true}, ReuseGate{.log_sink = true}}) {
    Fixture f;
    EXPECT_TRUE(f.spans({run(1, 1, 3)}, gate).empty());
  }
  Fixture f;
  f.scene.begin_exit(11);
  EXPECT_TRUE(f.spans({run(1, 1, 3)}).empty());
  Fixture g;
  EXPECT_TRUE(g.spans({run(4, 4, 5)}).empty());  // past the end of the lists
}

TEST(ReusedSpans, ASpanIsFoundByItsNewRange) {
  const std::vector<ReusedSpan> spans{{2, 0, 3}, {7, 9, 1}};
  for (std::uint64_t i = 0; i < 10; ++i) EXPECT_EQ(in_span(spans, i), (i >= 2 && i < 5) || i == 7) << i;
}

}  // namespace
}  // namespace kelp::commit::apply
