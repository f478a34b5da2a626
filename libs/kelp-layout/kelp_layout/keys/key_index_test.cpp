/*
 * Checks that the index gives the same answers as visiting every node. One test compares the two
 * on seeded random trees, with queries drawn from the trees themselves; the others fix small trees
 * for repeated keys, keys containing a slash, repeated anchors and rebuilding. Anchor results go
 * through anchor_users first, because resolve returns candidates rather than confirmed matches.
 */
#include "kelp_layout/keys/key_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "kelp_layout/keys/path_match.h"
#include "kelp_layout/testing/keyed_list.h"

namespace kelp_layout {
namespace {

using testing::KeyedList;

// Builds a new index for each query, so no state carries over between the expectations.
std::optional<std::uint32_t> indexed_find(const KeyedList& list, std::string_view query) {
  KeyIndex index;
  key_index::build(index, list);
  return key_index::find(index, list, query);
}

// Nodes whose text carries an anchor that `query` names, visiting `candidates`.
std::vector<std::uint32_t> anchor_users(const KeyedList& list, const std::vector<std::uint32_t>& candidates,
                                        std::string_view query) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i : candidates) {
    for (std::size_t s = 0; s < list.span_count(i); ++s) {
      const auto anchor = list.span_anchor(i, s);
      // Compares the real path and anchor, which removes candidates that resolve returned for
      // their hash alone.
      if (anchor && path_matches_anchor(query, list.key_path(i), *anchor)) {
        out.push_back(i);
        // One matching span is enough; going on would list the node twice.
        break;
      }
    }
  }
  return out;
}

// Queries built from the list: each own key, with one or two segments of its path
// before it (wrapper segments among them), and some words that name nothing.
std::vector<std::string> queries_for(const KeyedList& list, const std::vector<std::string>& words) {
  std::vector<std::string> out{"", "nothing", "#0", "a/#1/b"};
  for (const std::string& w : words) out.push_back(w);
  for (const auto& n : list.nodes) {
    if (n.own_key) out.push_back(*n.own_key);
    std::string_view path = n.key_path;
    // Takes the last one, two and three segments of the path. For "root/a/#0/x" these are "x",
    // "#0/x" and "a/#0/x".
    for (int tail = 0; tail < 3; ++tail) {
      const std::size_t slash = path.rfind('/');
      if (slash == std::string_view::npos) break;
      path = path.substr(0, slash);
      out.push_back(std::string(n.key_path.substr(path.size() + 1)));
    }
    for (const auto& a : n.anchors) {
      // Joins the node's last path segment to its anchor. For a path without a slash, rfind gives
      // npos and the +1 wraps to 0, so the whole path is used.
      if (a) out.push_back(n.key_path.substr(n.key_path.rfind('/') + 1) + "/" + *a);
    }
  }
  return out;
}

TEST(KeyIndex, EqualsTheLinearSearchOnRandomTrees) {
  const std::vector<std::string> words{"a", "b", "row", "title", "list", "x"};
  // Without these flags the comparisons could pass with both sides finding nothing.
  bool found_element = false, found_anchor = false;  // the queries reach both kinds
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    std::mt19937_64 rng(seed);
    // Every eighth seed gives an empty list; the others range from 8 nodes for seed 1 to 274 for
    // seed 39.
    const std::size_t count = seed % 8 == 0 ? 0 : 1 + seed * 7 % 300;
    const KeyedList list = testing::random_keyed_list(rng, count, words);
    KeyIndex index;
    key_index::build(index, list);
    std::vector<std::uint32_t> all(list.size());
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    for (const std::string& q : queries_for(list, words)) {
      const std::optional<std::uint32_t> linear = key_path::find_node(list, q);
      ASSERT_EQ(key_index::find(index, list, q), linear) << "seed " << seed << " query " << q;
      // Only queries with a slash count, so that matching through parent segments is known to have
      // been exercised.
      found_element |= linear.has_value() && q.find('/') != std::string::npos;
      const std::vector<std::uint32_t> resolved = key_index::resolve(index, q);
      ASSERT_TRUE(std::ranges::is_sorted(resolved));
      ASSERT_EQ(std::ranges::adjacent_find(resolved), resolved.end());
      // Filtering all nodes gives the linear answer. Filtering the resolved ones must give the
      // same list, which shows that resolve leaves out no real user, while extra candidates are
      // allowed.
      const std::vector<std::uint32_t> users = anchor_users(list, all, q);
      ASSERT_EQ(anchor_users(list, resolved, q), users) << "seed " << seed << " query " << q;
      found_anchor |= !users.empty() && q.find('/') != std::string::npos;
    }
  }
  EXPECT_TRUE(found_element);
  EXPECT_TRUE(found_anchor);
}

TEST(KeyIndex, SameKeyUnderDifferentParents) {
  KeyedList list;
  const auto root = list.add(std::nullopt, "root", 0);
  const auto b = list.add(root, "b", 0);
  list.add(b, "x", 0);  // root/b/x
  const auto a = list.add(root, "a", 1);
  const auto wrap = list.add(a, std::nullopt, 0);
  const auto ax = list.add(wrap, "x", 0);  // root/a/#0/x
  // The candidate "x" leads to the chain 2, 5. Node 2 is under b and is rejected; node 5 matches
  // although an unkeyed wrapper stands between it and a.
  EXPECT_EQ(indexed_find(list, "a/x"), ax);
  // With no parent named, both nodes fit and the lower number wins.
  EXPECT_EQ(indexed_find(list, "x"), 2u);
  EXPECT_EQ(indexed_find(list, "a/#0/x"), std::nullopt);  // "#" segments never match
  EXPECT_EQ(indexed_find(list, "root/#0"), std::nullopt);   // unkeyed nodes are never found
  EXPECT_EQ(indexed_find(list, "c/x"), std::nullopt);
}

TEST(KeyIndex, KeyHoldingASlashIsFoundThroughTheWholeQuery) {
  KeyedList list;
  const auto root = list.add(std::nullopt, "root", 0);
  const auto k = list.add(root, "p/q", 0);
  EXPECT_EQ(indexed_find(list, "p/q"), k);
  // The candidates are "root/p/q", "p/q" and "q". The second equals the node's whole key, so a
  // slash inside a key does no harm.
  EXPECT_EQ(indexed_find(list, "root/p/q"), k);
}

TEST(KeyIndex, RepeatedAnchorsGiveOneEntryPerNode) {
  KeyedList list;
  const auto root = list.add(std::nullopt, "root", 0);
  const auto para = list.add(root, "para", 0);
  // The second "link" finds this node already at the head of its chain and is skipped, so para
  // adds two entries and para2 one, three in all.
  list.nodes[para].anchors = {"link", std::nullopt, "link", "other"};
  const auto second = list.add(root, "para2", 1);
  list.nodes[second].anchors = {"link"};
  KeyIndex index;
  key_index::build(index, list);
  EXPECT_EQ(index.anchor_entries.size(), 3u);
  EXPECT_EQ(key_index::resolve(index, "link"), (std::vector<std::uint32_t>{para, second}));
  // Both nodes come back although the query names para, because resolve looks up "link" by hash
  // and leaves the path to the caller.
  EXPECT_EQ(key_index::resolve(index, "para/link"), (std::vector<std::uint32_t>{para, second}));
  EXPECT_TRUE(key_index::resolve(index, "none").empty());
}

TEST(KeyIndex, EmptyListAndRebuildKeepStorage) {
  KeyedList big;
  const auto root = big.add(std::nullopt, "root", 0);
  for (std::size_t i = 0; i < 100; ++i) big.add(root, "k" + std::to_string(i), i);
  KeyIndex index;
  key_index::build(index, big);
  // Set by hand, as the caller of build would, so that the next build has a stamp to remove.
  index.built_for = IndexStamp{.generation = 1, .count = 101, .storage = &big.nodes[0]};
  const std::size_t capacity = index.next_same_key.capacity();
  const KeyedList empty;
  // Rebuilding for no nodes must empty the chains while the vector keeps the capacity it had for
  // 101.
  key_index::build(index, empty);
  EXPECT_FALSE(index.built_for);
  EXPECT_TRUE(index.key_heads.empty());
  EXPECT_TRUE(index.next_same_key.empty());
  EXPECT_EQ(index.next_same_key.capacity(), capacity);
  // The old root must not be found: a leftover head would point at a node the empty list does not
  // have.
  EXPECT_EQ(key_index::find(index, empty, "root"), std::nullopt);
  EXPECT_TRUE(key_index::resolve(index, "root").empty());
}

}  // namespace
}  // namespace kelp_layout
