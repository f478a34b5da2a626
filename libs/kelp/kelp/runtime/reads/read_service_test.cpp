/*
 * Runs the service over a Runtime with two hand-made nodes and follows one registered read through
 * its first answer, an unchanged pass and a moved element.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/reads/read_service.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

TEST(ReadService, AnswersTheRegisteredReadsOverTheInstalledNodes) {
  Runtime rt(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(0), true, nullptr, 400, 300, 1);
  ReadService reads;
  commit::FlatNode root;
  root.key_path = "root";
  root.key = "root";
  root.rect = {0, 0, 400, 300};
  commit::FlatNode card;
  // The parent is an index into the node list, so the root has to stand first in `rt.nodes`.
  card.parent = 0u;
  card.key_path = "root/card";
  card.key = "card";
  card.rect = {10, 20, 110, 70};
  rt.nodes = {root, card};
  EXPECT_FALSE(reads.any_queued(rt));
  LayoutRead::merge(rt.layout_reads.reads, "card", Tolerance{}, 0);
  EXPECT_TRUE(reads.any_queued(rt));
  EXPECT_TRUE(reads.answer_queries(rt));
  EXPECT_EQ(rt.layout_reads.answers.at("card"), (el::Rect{10, 20, 100, 50}));
  EXPECT_FALSE(reads.answer_queries(rt));  // the same list read again: the index is built
  EXPECT_EQ(rt.key_index.built_for, stamp_of(rt.commit_generation, rt.nodes));
  // The left edge moves by 2 points, from 10 to 12. Raising the generation, as a commit would,
  // makes the stamp of the built index out of date.
  rt.nodes[1].rect.x0 = 12;
  ++rt.commit_generation;
  EXPECT_TRUE(reads.answer_queries(rt));
  EXPECT_EQ(rt.layout_reads.reads.size(), 1u);  // still registered
  EXPECT_FALSE(reads.selection_moved(rt));
}

}  // namespace
}  // namespace kelp::runtime
