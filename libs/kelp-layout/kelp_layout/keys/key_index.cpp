/*
 * Builds hash chains from element keys and text anchors to node numbers and answers queries by
 * walking them. build visits the nodes from last to first and pushes each onto the front of its
 * chain, which leaves every chain ascending. find and lookup rely on that order to stop early, and
 * test the real strings because a chain is shared by all keys of equal hash. resolve compares
 * hashes alone, and find_node reaches the answer of find without an index.
 */
#include "kelp_layout/keys/key_index.h"

#include <algorithm>

#include "kelp_layout/keys/path_match.h"

namespace kelp_layout {
namespace {

// Puts node i at the head of its hash chain. If nodes 2 and 5 share a key, 5 becomes the head
// first; then 2 links to 5 and takes its place. A first node keeps the -1 that build wrote as its
// chain end.
void index_own_key(KeyIndex& index, const KeyedNodes& nodes, std::uint32_t i) {
  const std::optional<std::string_view> key = nodes.own_key(i);
  if (!key) return;
  auto [at, inserted] = index.key_heads.try_emplace(NodeKey::hash(*key), i);
  if (!inserted) {
    index.next_same_key[i] = static_cast<std::int32_t>(at->second);
    at->second = i;
  }
}

void index_anchors(KeyIndex& index, const KeyedNodes& nodes, std::uint32_t i) {
  const std::size_t spans = nodes.span_count(i);
  for (std::size_t s = 0; s < spans; ++s) {
    const std::optional<std::string_view> anchor = nodes.span_anchor(i, s);
    if (!anchor) continue;
    // The 0 is only a placeholder, replaced below once the entry exists. A new chain never takes
    // the skip, since its head is -1.
    auto [at, inserted] = index.anchor_heads.try_emplace(NodeKey::hash(*anchor), std::uint32_t{0});
    const std::int32_t head = inserted ? -1 : static_cast<std::int32_t>(at->second);
    // Nodes are visited from the last, so this node's entry, if any, heads the chain.
    if (head != -1 && index.anchor_entries[static_cast<std::size_t>(head)].node == static_cast<std::int32_t>(i)) {
      continue;
    }
    // Entries live in one array and link by position, so growth of the array does not break the
    // chains.
    index.anchor_entries.push_back({.node = static_cast<std::int32_t>(i), .next = head});
    at->second = static_cast<std::uint32_t>(index.anchor_entries.size() - 1);
  }
}

// The first node below `bound` on the key chain of `candidate` that `query` names.
std::optional<std::uint32_t> walk_below(const KeyIndex& index, const KeyedNodes& nodes, std::string_view candidate,
                                        std::string_view query, std::uint32_t bound) {
  const auto head = index.key_heads.find(NodeKey::hash(candidate));
  if (head == index.key_heads.end()) return std::nullopt;
  // The bound is exclusive. Because the chain ascends, the first node at or past it ends the walk.
  for (std::int32_t i = static_cast<std::int32_t>(head->second); i != -1 && static_cast<std::uint32_t>(i) < bound;
       i = index.next_same_key[static_cast<std::size_t>(i)]) {
    const auto node = static_cast<std::size_t>(i);
    // An equal hash is not yet a match: the key may differ, or may sit under another parent than
    // the query asks for.
    if (path_matches_key(query, nodes.key_path(node), nodes.own_key(node))) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

}  // namespace

namespace key_index {

void build(KeyIndex& index, const KeyedNodes& nodes) {
  const std::size_t n = nodes.size();
  // Reset first, so the index does not claim to fit a node list while its chains are being
  // replaced.
  index.built_for.reset();
  index.key_heads.clear();
  index.anchor_heads.clear();
  index.anchor_entries.clear();
  index.next_same_key.assign(n, -1);
  // Going downwards is what makes the chains ascend, and the test with i-- leaves the loop at once
  // when n is 0.
  for (std::size_t i = n; i-- > 0;) {
    index_own_key(index, nodes, static_cast<std::uint32_t>(i));
    index_anchors(index, nodes, static_cast<std::uint32_t>(i));
  }
}

std::optional<std::uint32_t> lookup(const KeyIndex& index, const KeyedNodes& nodes, std::string_view candidate,
                                    std::string_view query) {
  return walk_below(index, nodes, candidate, query, static_cast<std::uint32_t>(nodes.size()));
}

std::optional<std::uint32_t> find(const KeyIndex& index, const KeyedNodes& nodes, std::string_view query) {
  std::optional<std::uint32_t> first;
  // For "a/x" the candidates are "a/x" and then "x". All of them are tried, as the callback
  // returns false, because a later one may lead to an earlier node.
  for_each_candidate(query, [&](std::string_view candidate) {
    // Chains are ascending: a walk past the best node so far cannot improve on it.
    const std::uint32_t bound = first.value_or(static_cast<std::uint32_t>(nodes.size()));
    if (const std::optional<std::uint32_t> found = walk_below(index, nodes, candidate, query, bound)) first = found;
    return false;
  });
  return first;
}

std::vector<std::uint32_t> resolve(const KeyIndex& index, std::string_view query) {
  std::vector<std::uint32_t> out;
  // Collects whole chains without looking at the anchor strings, so a result can include nodes the
  // query does not name.
  for_each_candidate(query, [&](std::string_view candidate) {
    const auto head = index.anchor_heads.find(NodeKey::hash(candidate));
    if (head == index.anchor_heads.end()) return false;
    for (std::int32_t e = static_cast<std::int32_t>(head->second); e != -1;
         e = index.anchor_entries[static_cast<std::size_t>(e)].next) {
      out.push_back(static_cast<std::uint32_t>(index.anchor_entries[static_cast<std::size_t>(e)].node));
    }
    return false;
  });
  // Each chain ascends, but several candidates can contribute chains, so the joined list needs
  // sorting before unique can drop repeats.
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

}  // namespace key_index

namespace key_path {

std::optional<std::uint32_t> find_node(const KeyedNodes& nodes, std::string_view query) {
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::optional<std::string_view> key = nodes.own_key(i);
    // A cheap test on the node's own key, which must be the query or its tail, spares most nodes
    // the full path comparison.
    if (!key || (*key != query && !key_index::ends_with_segment(query, *key))) continue;
    if (path_matches_key(query, nodes.key_path(i), key)) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

}  // namespace key_path

}  // namespace kelp_layout
