#include "kelp/commit/apply/node_lookup.h"

#include <gtest/gtest.h>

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

TEST(ReleaseUnclaimed, OnlyNodesOutsideTheClaimsAreReleasedAndTheStorageIsKept) {
  struct Case {
    const char* name;
    std::vector<ClaimRange> claims;
    std::vector<int> released;  // of six nodes
  };
  const std::vector<Case> cases{
      {"in order", {{1, 2, true}, {4, 1, true}}, {0, 3, 5}},
      {"out of order and overlapping", {{4, 2, true}, {1, 2, true}, {2, 2, true}}, {0}},
      {"past the end", {{4, 10, true}}, {0, 1, 2, 3}},
      {"unclaimed and empty claims count for nothing", {{0, 3, false}, {3, 0, true}}, {0, 1, 2, 3, 4, 5}},
      {"no claims", {}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<el::Rc<el::TextBody>> bodies;
    FlatList nodes;
    for (int i = 0; i < 6; ++i) {
      bodies.push_back(el::Rc<el::TextBody>::make(el::TextBody(std::string("t"))));
      nodes.push_back(FlatNode{.text = bodies.back()});
    }
    // Claimed nodes were moved into the new list; their records live on there.
    FlatList moved;
    for (const ClaimRange& r : c.claims)
      if (r.claimed)
        for (std::uint64_t k = r.start; k < std::min<std::uint64_t>(r.start + r.length, 6); ++k)
          if (nodes[k].text) moved.push_back(std::move(nodes[k]));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> scratch;
    const std::size_t capacity = nodes.capacity();
    FlatList back = release_unclaimed(std::move(nodes), c.claims, scratch);
    EXPECT_TRUE(back.empty()) << c.name;
    EXPECT_EQ(back.capacity(), capacity) << c.name;
    for (int i = 0; i < 6; ++i) {
      const bool released = std::find(c.released.begin(), c.released.end(), i) != c.released.end();
      EXPECT_EQ(bodies[i].use_count(), released ? 1u : 2u) << c.name << " node " << i;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply
