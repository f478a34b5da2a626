/*
 * Takes hit views of hand-made nodes and checks that the motion scene and the modal mask decide
 * which of them can be found. Two nodes share a key path but not an id, so the lookup can be seen
 * moving from one to the other.
 */
#include "kelp/el/el.h"
#include "kelp/input/view.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::input {
namespace {

commit::FlatNode node(std::string path, commit::NodeId id, std::optional<std::uint32_t> parent = std::nullopt) {
  commit::FlatNode n;
  n.key_path = std::move(path);
  n.id = id;
  n.parent = parent;
  n.rect = {0, 0, 10, 10};
  return n;
}

TEST(RuntimeView, SceneDecidesWhatIsLiveAndWhatLeaves) {
  runtime::testing::BareWindow rt_window({.width = 100.0f, .height = 100.0f, .scale = 2.0f});
  window_state::WindowState& rt = rt_window.state();
  rt.nodes = {node("root", 1), node("root/a", 2, 0), node("root/a", 3, 0)};
  EXPECT_EQ(hit::find_by_key(hit_view(rt), "root/a"), std::nullopt);  // not placed in the scene yet
  for (const commit::FlatNode& n : rt.nodes) rt.motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  EXPECT_EQ(hit::find_by_key(hit_view(rt), "root/a"), 1u);
  // Id 2 is position 1. Once it is leaving, the same path resolves to its twin at position 2.
  rt.motion->begin_exit(2);
  EXPECT_EQ(hit::find_by_key(hit_view(rt), "root/a"), 2u);
  const HitView v = hit_view(rt);
  EXPECT_EQ(v.scale, 2.0f);
  EXPECT_TRUE(v.is_exiting(1));
  EXPECT_FALSE(hit::eligible(v, 1));
  // Only the root is flagged, so even the live twin is no longer eligible.
  rt.input.modal = std::vector<std::uint8_t>{1, 0, 0};
  EXPECT_FALSE(hit::eligible(hit_view(rt), 2));
}

}  // namespace
}  // namespace kelp::input
