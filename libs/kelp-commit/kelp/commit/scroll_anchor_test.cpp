/*
 * Checks `anchor_keys` against a plain loop over every container built from `eligible` and `pick`.
 * The fixture is a four-node list with fixed drawn rectangles, and the cases vary only the scroll
 * states. Agreement shows that the early return on an empty state map changes no result.
 */
#include "kelp/commit/scroll_anchor.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::scroll_anchor {
namespace {

// Ids in the fixture are the index plus one, so this is the node at index 1.
constexpr NodeId kContainer = 2;

// A root, an anchoring scroll container drawn at 0..100, and its children: one
// scrolled out above the viewport and one shown at 10.
FlatList anchoring_list() {
  FlatList nodes(4);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].id = i + 1;
    nodes[i].key_path = "app/" + std::to_string(i);
    // Node 1 hangs under the root, and nodes 2 and 3 under node 1.
    if (i > 0) nodes[i].parent = i == 1 ? 0 : 1;
  }
  el::VisualRecord& v = visual_mut(nodes[1]);
  v.scroll_kind = el::ScrollKind::Plain;
  v.values.scroll_anchoring = 1;
  return nodes;
}

// The keys the look at every container gives, from `eligible` and `pick`.
std::vector<std::string> every_container(const AnchorInputs& in) {
  // Has no shortcut for empty states, so `eligible` itself has to reject every container there.
  std::vector<std::string> out;
  for (std::uint32_t c = 0; c < in.nodes.size(); ++c) {
    const el::VisualRecord* v = in.nodes[c].visual.get();
    if (!v || !v->scrolls_y() || v->values.scroll_anchoring == 0 || !eligible(in, c)) continue;
    if (const auto a = pick(in, c)) out.push_back(in.nodes[*a].key_path);
  }
  return out;
}

TEST(ScrollAnchor, TheKeysMatchTheLookAtEveryContainerWithOrWithoutScrollStates) {
  struct Case {
    const char* name;
    ScrollStates states;
    std::size_t requests;
  };
  ScrollState away;
  away.y.offset = 100;
  // An offset of 0 is not above the half-point limit, so the second case gives no key. No node has
  // the id 99, so the third case gets past the empty-map check and fails in the state lookup
  // instead.
  const Case cases[] = {
      {"the container rests away from its top", {{kContainer, away}}, 1},
      {"the container at its top", {{kContainer, ScrollState{}}}, 0},
      {"only another node's state", {{99, away}}, 0},
      {"no scroll states", {}, 0},
  };
  const FlatList nodes = anchoring_list();
  const std::vector<el::Rect> drawn{{0, 0, 400, 300}, {0, 0, 400, 100}, {0, -30, 400, 20}, {0, 10, 400, 20}};
  for (const Case& c : cases) {
    const AnchorInputs in{.nodes = nodes,
                          .drawn = drawn,
                          .states = c.states,
                          .is_virtual_stack = [](std::string_view) { return false; },
                          .is_exiting = [](std::uint32_t) { return false; }};
    const std::vector<std::string> got = anchor_keys(in);
    ASSERT_EQ(got.size(), c.requests) << c.name;
    EXPECT_EQ(got, every_container(in)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::scroll_anchor
