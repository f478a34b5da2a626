/*
 * Checks what elements::snapshot reports for the nodes of a small hand-built scene, a root with a
 * text label inside it. The fixture owns the node, rectangle and paint lists and supplies
 * callbacks with fixed answers for motion and scene values. The first test reads both nodes from
 * the fixture as built; the second changes it step by step, so its later checks rest on the
 * earlier changes.
 */
#include "kelp/runtime/reads/snapshot.h"

#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"

namespace kelp::runtime {
namespace {

// Node 0 is the root with id 1 and node 1 the label with id 2: snapshots are asked for by index,
// the motion callbacks by id. The travelling callback captures `this`, so a Scene must stay where
// it was built; a copy would go on reading the first one's list.
struct Scene {
  commit::FlatList nodes;
  std::vector<el::Rect> drawn{{0, 0, 200, 100}, {150, 20, 100, 40}};
  std::vector<PaintEntry> paint{{}, {.opacity = 0.5f, .scale = 2, .clip = {0, 0, 400, 200}, .layer = 0}};
  std::vector<commit::NodeId> travelling;
  SnapshotScene scene;

  Scene() {
    commit::FlatNode root;
    root.key_path = "root";
    root.id = 1;
    paint_mut(root).background = {0, 0, 1, 1};
    commit::FlatNode label;
    label.parent = 0u;
    label.key_path = "root/label";
    label.key = "label";
    label.id = 2;
    label.role = "text";
    label.rect = {150, 20, 250, 60};
    label.text = el::Rc<el::TextBody>::make(el::TextBody("hello"));
    nodes = {root, label};
    scene = SnapshotScene{
        .nodes = nodes,
        .drawn = drawn,
        .paint = paint,
        .layers = {},
        .scale = 2,  // the clip is in device pixels: 200 x 100 points
        .focused_key = "root/label",
        .focus_rings = true,
        .is_exiting = [](std::uint32_t) { return false; },
        .outside_modal = {},
        .is_travelling = [this](commit::NodeId id) { return std::ranges::find(travelling, id) != travelling.end(); },
        .scene_rect = [](commit::NodeId id) -> std::optional<el::Rect> {
          // Differs from both the drawn and the laid-out rectangles, so a check can tell that the
          // answer came from here.
          if (id == 0) return std::nullopt;
          return el::Rect{1, 2, 3, 4};
        },
        .motion_color = [](commit::NodeId id, el::MotionProp prop) -> std::optional<el::Color> {
          if (id == 1 && prop == el::MotionProp::fill) return el::Color{1, 0, 0, 1};
          return std::nullopt;
        },
        .motion_value = [](commit::NodeId id, el::MotionProp prop) -> std::optional<float> {
          if (id == 2 && prop == el::MotionProp::hover) return 0.75f;
          return std::nullopt;
        }};
  }
};

TEST(ElementSnapshot, GeometryAndState) {
  Scene s;
  const std::optional<ElementSnapshot> label = elements::snapshot(s.scene, 1);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->parent, 0u);
  EXPECT_EQ(label->text, "hello");
  EXPECT_EQ(label->rect, (el::Rect{150, 20, 100, 40}));
  EXPECT_EQ(label->layout_rect, (el::Rect{150, 20, 100, 40}));
  EXPECT_EQ(label->visible_rect, (el::Rect{150, 20, 50, 40}));  // cut at x = 200 points
  EXPECT_EQ(label->opacity, 0.5f);
  EXPECT_EQ(label->paint_scale, 2);
  EXPECT_EQ(label->hover, 0.75f);
  EXPECT_EQ(label->press, 0);
  EXPECT_TRUE(label->has_text_color);
  EXPECT_TRUE(label->focused);
  EXPECT_TRUE(label->focus_visible);
  EXPECT_FALSE(label->inert);
  const std::optional<ElementSnapshot> root = elements::snapshot(s.scene, 0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->fill, (el::Color{1, 0, 0, 1}));  // the motion store's current fill
  EXPECT_FALSE(root->has_text_color);
}

TEST(ElementSnapshot, TravellingSecureUndrawnAndSceneless) {
  Scene s;
  s.travelling = {2};
  EXPECT_EQ(elements::snapshot(s.scene, 1)->visible_rect, (el::Rect{150, 20, 100, 40}));  // unclipped
  el::TextBody secret("hunter2");
  secret.secure = 1;
  s.nodes[1].text = el::Rc<el::TextBody>::make(std::move(secret));
  EXPECT_EQ(elements::snapshot(s.scene, 1)->text, std::nullopt);
  // With one rectangle left for two nodes, index 1 has no drawn place and scene_rect answers
  // instead. The scene is handed the list again so that it sees the new length.
  s.drawn.resize(1);
  s.scene.drawn = s.drawn;
  EXPECT_EQ(elements::snapshot(s.scene, 1)->rect, (el::Rect{1, 2, 3, 4}));  // the scene node's
  // A node with id 0 gives no snapshot, even though its index exists.
  s.nodes[1].id = 0;
  EXPECT_FALSE(elements::snapshot(s.scene, 1));
}

}  // namespace
}  // namespace kelp::runtime
