/*
 * Checks that lookups through the key index agree with plain scans on a generated list, and that
 * read passes build the index only when the rule in index_for_reads asks for it.
 */
#include "kelp/runtime/index/flat_keys.h"

#include <gtest/gtest.h>

#include <random>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp_layout/testing/keyed_list.h"

namespace kelp::runtime {
namespace {

// Flat nodes with the keys, paths and span anchors of a keyed list.
commit::FlatList flat_from(const kelp_layout::testing::KeyedList& list) {
  commit::FlatList nodes;
  for (const auto& k : list.nodes) {
    commit::FlatNode n;
    n.parent = k.parent;
    n.key_path = k.key_path;
    n.key = k.own_key;
    if (!k.anchors.empty()) {
      el::TextBody body("text");
      // Each anchor gets a span of its own over all four letters of the text.
      for (const auto& a : k.anchors) body.spans.push_back({.start = 0, .end = 4, .anchor = a});
      n.text = el::Rc<el::TextBody>::make(std::move(body));
    }
    nodes.push_back(std::move(n));
  }
  return nodes;
}

TEST(RuntimeKeyIndex, FoundTheSameWithAndWithoutTheIndex) {
  // The fixed seed starts the generator from the same state on every run.
  std::mt19937_64 rng(5);
  const std::vector<std::string> words{"a", "b", "row", "title"};
  const commit::FlatList nodes = flat_from(kelp_layout::testing::random_keyed_list(rng, 200, words));
  KeyIndex index;
  key_index::build(index, FlatKeys(nodes));
  bool any_anchor = false;
  for (const commit::FlatNode& n : nodes) {
    // The queries cover a full path, an own key, that key below "row", and a fixed two-part path;
    // nodes without a key use a substitute word.
    for (const std::string& q :
         std::vector<std::string>{n.key_path, std::string(n.key.value_or("none")), "row/" + std::string(n.key.value_or("a")), "title/a"}) {
      ASSERT_EQ(find_element(&index, nodes, q), find_element(nullptr, nodes, q)) << q;
      const std::vector<std::uint32_t> with = anchor_nodes(&index, nodes, q);
      ASSERT_EQ(with, anchor_nodes(nullptr, nodes, q)) << q;
      // Two empty results would also agree, so at least one query has to find an anchor for the
      // comparison to mean anything.
      any_anchor |= !with.empty();
    }
  }
  EXPECT_TRUE(any_anchor);
}

TEST(RuntimeKeyIndex, ReadPassesScanUntilTheListIsReadAgainOrManyKeysAreRead) {
  // Default nodes are enough, because the choice between scanning and building depends on the
  // stamps and the read count alone.
  const commit::FlatList nodes(3);
  KeyIndex index;
  const IndexStamp first = stamp_of(1, nodes);
  // Eight is the largest first pass that still scans.
  EXPECT_EQ(index_for_reads(index, nodes, first, 8), nullptr);  // first pass, few reads: scan
  EXPECT_EQ(index.last_read, first);
  EXPECT_EQ(current_index(index, first), nullptr);
  // A single read is enough here, since the pass before left the same stamp in `last_read`.
  EXPECT_EQ(index_for_reads(index, nodes, first, 1), &index);  // the same list again: build
  EXPECT_EQ(index.built_for, first);
  EXPECT_EQ(current_index(index, first), &index);

  const IndexStamp second = stamp_of(2, nodes);  // a commit applied: stale
  EXPECT_EQ(current_index(index, second), nullptr);
  EXPECT_EQ(index_for_reads(index, nodes, second, 9), &index);  // many reads: build at once
  EXPECT_EQ(index.built_for, second);

  // Both lists are alive and have three nodes, so with the same generation only the storage
  // pointer can tell them apart.
  const commit::FlatList other(3);
  EXPECT_NE(stamp_of(2, other), second);  // other storage
  // Here the generation and storage are equal and only the count differs, 2 against 3.
  EXPECT_NE(stamp_of(2, std::span(nodes).first(2)), second);
}

}  // namespace
}  // namespace kelp::runtime
