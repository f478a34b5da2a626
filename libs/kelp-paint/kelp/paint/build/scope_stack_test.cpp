/*
 * Replays small parent trees through the scope stack and compares its two ways of closing scopes.
 * A helper turns parent indices into a flat list; the walk visits it in order and, at each node,
 * closes scopes, records the owners still open, then opens the node's own. The route that climbs
 * the ancestors is the reference for the one that looks only at the parent index, which is also
 * checked against owners written out by hand.
 */
#include "kelp/paint/build/scope_stack.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kelp/commit/flat_node.h"

namespace kelp::paint::build {
namespace {

// A flat list from each node's parent index (-1: a root).
commit::FlatList scope_tree(const std::vector<int>& parents) {
  commit::FlatList nodes(parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) {
    // The sign is tested before the cast: -1 would become UINT32_MAX, a parent outside the list,
    // instead of leaving the node a root.
    if (parents[i] >= 0) nodes[i].parent = static_cast<std::uint32_t>(parents[i]);
  }
  return nodes;
}

struct ScopeCase {
  const char* name;
  std::vector<int> parents;
  std::vector<int> scopes_opened;  // per node, how many scopes its visit opens
  std::vector<int> closes_all;     // per node, 1: it closes every scope (a flying or top-layer node)
};

// The owners of the open scopes at each node's entry, and the instances left: a flat
// walk in which each node opens its scopes once its entry closed the others.
struct ScopeTrace {
  std::vector<std::vector<std::uint64_t>> owners;
  std::vector<draw::Instance> instances;
};

enum class Closing { by_ancestors, by_next };

ScopeTrace walk_scopes(const ScopeCase& c, Closing closing) {
  const commit::FlatList nodes = scope_tree(c.parents);
  draw::DisplayList list;
  std::vector<std::uint32_t> springs;
  std::vector<LayerScopeEntry> storage;
  Stream out{list, springs};
  LayerScopeStack stack(storage);
  ScopeTrace trace;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // Both per-node vectors may be shorter than the tree: a node past their end forces no closing
    // and opens no scope.
    const bool all = i < c.closes_all.size() && c.closes_all[i] != 0;
    if (closing == Closing::by_next) {
      stack.close_for_next(out, nodes, i, all);
    } else {
      stack.close_for_entry(out, nodes, i, all);
    }
    // Taken after closing and before opening, so a node's own scopes can first show at the next
    // node's entry.
    std::vector<std::uint64_t> owners;
    for (const LayerScopeEntry& e : stack.entries()) owners.push_back(e.owner);
    trace.owners.push_back(owners);
    const int opened = i < c.scopes_opened.size() ? c.scopes_opened[i] : 0;
    for (int k = 0; k < opened; ++k) {
      // The composite's index is the list size before it is appended. The append has to come
      // before the next close, which is fatal for an index outside the list.
      stack.push({.owner = i, .composite = list.instances.size(), .surfaces = list.surfaces.size()});
      draw::Instance composite{};
      composite.params = {0, static_cast<float>(draw::InstanceKind::Layer), 0, 0};
      list.instances.push_back(composite);
      list.instances.push_back(draw::Instance{});  // what the scope holds
    }
  }
  stack.close_all(out);
  trace.instances = list.instances;
  return trace;
}

const std::vector<ScopeCase>& scope_cases() {
  static const std::vector<ScopeCase> cases{
      {.name = "chain", .parents = {-1, 0, 1, 2, 3}, .scopes_opened = {1, 0, 1, 1, 0}},
      {.name = "siblings leave their scopes",
       .parents = {-1, 0, 1, 1, 0, 4, 4, 0},
       .scopes_opened = {1, 1, 1, 1, 1, 1, 0, 1}},
      {.name = "deep subtree ends into a shallow sibling",
       .parents = {-1, 0, 1, 2, 3, 0, 5, 5, 1},
       .scopes_opened = {0, 2, 1, 1, 1, 1, 1, 0, 0}},
      {.name = "two roots", .parents = {-1, 0, 1, -1, 3, 4}, .scopes_opened = {1, 1, 0, 1, 0, 1}},
      {.name = "a flying node closes everything",
       .parents = {-1, 0, 1, 1, 0, 4},
       .scopes_opened = {1, 1, 1, 1, 1, 0},
       .closes_all = {0, 0, 0, 1, 0, 0}},
      {.name = "no scopes", .parents = {-1, 0, 0, 2}, .scopes_opened = {}},
  };
  return cases;
}

TEST(LayerScopeStack, ClosingForTheNextNodeMatchesTheAncestorWalk) {
  for (const ScopeCase& c : scope_cases()) {
    SCOPED_TRACE(c.name);
    const ScopeTrace slow = walk_scopes(c, Closing::by_ancestors);
    const ScopeTrace fast = walk_scopes(c, Closing::by_next);
    EXPECT_EQ(fast.owners, slow.owners);
    // Stops here on a mismatch, since the loop indexes both lists by the reference's size.
    ASSERT_EQ(fast.instances.size(), slow.instances.size());
    for (std::size_t k = 0; k < slow.instances.size(); ++k) {
      EXPECT_EQ(fast.instances[k].params, slow.instances[k].params) << "instance " << k;
    }
  }
}

TEST(LayerScopeStack, TheNextNodeKeepsOnlyItsAncestorsScopes) {
  // 0 ─ 1 ─ 2 ─ 3, then 4 under 1 and 5 under 0: each opens one scope.
  const ScopeTrace t =
      walk_scopes({.name = "", .parents = {-1, 0, 1, 2, 1, 0}, .scopes_opened = {1, 1, 1, 1, 1, 1}}, Closing::by_next);
  using Owners = std::vector<std::uint64_t>;
  // Node 4 finds scopes 0 to 3 open; its parent is 1, so 3 and 2 close and {0, 1} stay. Node 5 has
  // parent 0, which closes 4 and 1.
  const std::vector<Owners> expected{{}, {0}, {0, 1}, {0, 1, 2}, {0, 1}, {0}};
  EXPECT_EQ(t.owners, expected);
}

}  // namespace
}  // namespace kelp::paint::build
