#include "kelp/commit/apply/node_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::apply {
namespace {

FlatList nodes_with_ids(std::initializer_list<NodeId> ids) {
  FlatList out;
  for (NodeId id : ids) out.push_back(FlatNode{.id = id});
  return out;
}

TEST(NodeLookup, ListOrderNeedsNoIndexAndAMissLeavesTheCursor) {
  const FlatList nodes = nodes_with_ids({10, 11, 12, 13});
  NodeLookup lookup;
  for (std::uint64_t i = 0; i < nodes.size(); ++i) {
    const Found f = node_for_id(lookup, nodes, nodes[i].id);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.index, i);
  }
  EXPECT_FALSE(lookup.index.has_value());
  const Found miss = node_for_id(lookup, nodes, 99);
  EXPECT_FALSE(miss.found);
  EXPECT_EQ(lookup.cursor, 4u);
}

TEST(NodeLookup, AfterAHitThroughTheIndexTheNextNodeIsTriedFirst) {
  const FlatList nodes = nodes_with_ids({10, 11, 12, 13});
  NodeLookup lookup;
  EXPECT_EQ(node_for_id(lookup, nodes, 12).index, 2u);
  ASSERT_TRUE(lookup.index.has_value());
  EXPECT_EQ(lookup.cursor, 3u);
  lookup.index->clear();  // the next lookup must not need the index
  EXPECT_EQ(node_for_id(lookup, nodes, 13).index, 3u);
}

// The old list after a reuse: the runs moved some nodes out (listed here by index, of
// six) and copied others. Every record still held only by the old list is released,
// those the new list holds live on, and the storage comes back.
TEST(ReleaseNodes, EveryRecordOnlyTheOldListHeldIsReleasedAndTheStorageIsKept) {
  struct Case {
    const char* name;
    std::vector<int> moved;   // moved into the new list, leaving a shell
    std::vector<int> copied;  // copied into the new list, which shares the record
  };
  const std::vector<Case> cases{
      {"moved and copied runs", {1, 2}, {4}},
      {"everything moved", {0, 1, 2, 3, 4, 5}, {}},
      {"everything copied", {}, {0, 1, 2, 3, 4, 5}},
      {"nothing carried", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<el::Rc<el::TextBody>> bodies;
    FlatList nodes;
    for (int i = 0; i < 6; ++i) {
      bodies.push_back(el::Rc<el::TextBody>::make(el::TextBody(std::string("t"))));
      nodes.push_back(FlatNode{.text = bodies.back()});
    }
    FlatList carried;
    for (const int k : c.moved) carried.push_back(std::move(nodes[k]));
    for (const int k : c.copied) carried.push_back(nodes[k]);
    const std::size_t capacity = nodes.capacity();
    const FlatList back = release_nodes(std::move(nodes));
    EXPECT_TRUE(back.empty()) << c.name;
    EXPECT_EQ(back.capacity(), capacity) << c.name;
    for (int i = 0; i < 6; ++i) {
      const bool kept =
          std::ranges::find(c.moved, i) != c.moved.end() || std::ranges::find(c.copied, i) != c.copied.end();
      EXPECT_EQ(bodies[i].use_count(), kept ? 2u : 1u) << c.name << " node " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply
