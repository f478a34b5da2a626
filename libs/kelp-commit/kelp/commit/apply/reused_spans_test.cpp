#include "kelp/commit/apply/reused_spans.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {
namespace {

// A root and five children at rest in the scene where they are laid out.
struct Fixture {
  kelp_motion::Scene scene;
  FlatList old_nodes;
  FlatList new_nodes;
  bool settle_pending = false;

  Fixture() {
    for (std::uint32_t i = 0; i < 6; ++i) {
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
  // A later node that moved discards the whole run.
  Fixture g;
  g.new_nodes[3].frame.y = 5;
  EXPECT_TRUE(g.spans({run(1, 1, 3)}).empty());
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
