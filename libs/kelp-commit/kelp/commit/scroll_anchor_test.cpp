#include "kelp/commit/scroll_anchor.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::scroll_anchor {
namespace {

constexpr NodeId kContainer = 2;

// A root, an anchoring scroll container drawn at 0..100, and its children: one
// scrolled out above the viewport and one shown at 10.
FlatList anchoring_list() {
  FlatList nodes(4);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].id = i + 1;
    nodes[i].key_path = "app/" + std::to_string(i);
    if (i > 0) nodes[i].parent = i == 1 ? 0 : 1;
  }
  el::VisualRecord& v = visual_mut(nodes[1]);
  v.scroll_kind = el::ScrollKind::Plain;
  v.values.scroll_anchoring = 1;
  return nodes;
}

// The requests the look at every container makes, from `eligible` and `pick`.
std::vector<runtime::ScrollToKeyRequest> every_container(const AnchorInputs& in) {
  std::vector<runtime::ScrollToKeyRequest> out;
  for (std::uint32_t c = 0; c < in.nodes.size(); ++c) {
    const el::VisualRecord* v = in.nodes[c].visual.get();
    if (!v || !v->scrolls_y() || v->values.scroll_anchoring == 0 || !eligible(in, c)) continue;
    if (const auto a = pick(in, c)) out.push_back({.key = in.nodes[*a].key_path, .y = in.drawn[*a].y - in.drawn[c].y});
  }
  return out;
}

TEST(ScrollAnchor, TheRequestsMatchTheLookAtEveryContainerWithOrWithoutScrollStates) {
  struct Case {
    const char* name;
    ScrollStates states;
    std::size_t requests;
  };
  ScrollState away;
  away.y.offset = 100;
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
    const std::vector<runtime::ScrollToKeyRequest> got = anchor_requests(in);
    const std::vector<runtime::ScrollToKeyRequest> want = every_container(in);
    ASSERT_EQ(got.size(), c.requests) << c.name;
    ASSERT_EQ(want.size(), got.size()) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].key, want[k].key) << c.name;
      EXPECT_EQ(got[k].y, want[k].y) << c.name;
      EXPECT_TRUE(got[k].to_element) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelp::commit::scroll_anchor
