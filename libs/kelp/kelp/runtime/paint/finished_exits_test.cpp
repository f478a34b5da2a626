// Elements that leave the view play their exits as ghosts at the end of the node list;
// the paint that ends an exit takes the ghost out of the list and out of every record
// kept for it, without waiting for another commit.
#include "kelp/runtime/paint/finished_exits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/looping.h"

namespace kelp::runtime::paint {
namespace {

bool panel_shown = true;

// app > stay (a box that stays), panel (a scroll container 100 x 40 holding a
// 100 x 80 box, while shown).
el::El leaving_panel(el::StateRef) {
  el::El app = el::El::column().key("app").size(320, 200).child(el::El().key("stay").size(100, 20));
  if (!panel_shown) return app;
  return std::move(app).child(el::El::column()
                                  .key("panel")
                                  .size(100, 40)
                                  .scroll(el::ScrollKind::Plain)
                                  .on_hover_change([](testing::NoState&, bool, el::Tx&) {})
                                  .child(el::El().key("content").size(100, 80)));
}

bool in_list(const testing::Window& w, commit::NodeId id) {
  return std::ranges::any_of(w.rt.nodes, [&](const commit::FlatNode& n) { return n.id == id; });
}

TEST(FinishedExits, ThePaintThatEndsAnExitTakesTheGhostOut) {
  panel_shown = true;
  testing::Window w(leaving_panel);
  w.frame(0.25);
  pointer::motion(w.rt, true, 50, 40);
  for (int i = 0; i < 5; ++i) w.frame(1.0 / 60);
  const commit::NodeId panel = w.node("panel").id;
  const commit::NodeId content = w.node("content").id;
  ASSERT_TRUE(w.driver.state.scroll_states.contains(panel));
  ASSERT_FALSE(w.rt.input.hover.hovered.empty());

  panel_shown = false;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  ASSERT_TRUE(in_list(w, panel)) << "the panel plays its exit";
  int frames = 0;
  for (; frames < 120 && in_list(w, panel); ++frames) {
    w.frame(1.0 / 60);
    // After every paint the list holds a ghost exactly while the scene still plays it.
    for (const commit::NodeId id : {panel, content}) EXPECT_EQ(in_list(w, id), w.rt.motion->slot_of(id).has_value());
  }
  ASSERT_LT(frames, 120) << "the exit ends";
  EXPECT_FALSE(in_list(w, content));
  EXPECT_FALSE(w.driver.state.scroll_states.contains(panel));
  EXPECT_TRUE(w.rt.input.hover.hovered.empty());
  // The list left is whole: its id map and its positions agree, and what stays stays.
  EXPECT_EQ(w.driver.retained.id_map.size(), w.rt.nodes.size());
  for (std::uint32_t i = 0; i < w.rt.nodes.size(); ++i) EXPECT_EQ(w.driver.retained.id_map.at(w.rt.nodes[i].id), i);
  EXPECT_TRUE(std::ranges::any_of(w.rt.nodes, [](const commit::FlatNode& n) { return n.key == "stay"; }));
}

// app > stay, panel (while shown) > spinner (a looping sweep), list (follows its rows)
// > row.
el::El leaving_motions(el::StateRef) {
  el::El app = el::El::column().key("app").size(320, 200).child(el::El().key("stay").size(100, 20));
  if (!panel_shown) return app;
  const kelp_motion::LoopSpec sweep{.curve = kelp_motion::curve::Sweep{.from = {0, 0}, .to = {4, 0}}, .period = 1};
  el::El list = el::El::column().key("list").follow({}).growth({}).child(el::El().key("row").size(100, 20));
  return std::move(app).child(el::El::column()
                                  .key("panel")
                                  .size(100, 80)
                                  .child(el::El().key("spinner").size(10, 10).background({1, 1, 1, 1}).loop(sweep))
                                  .child(std::move(list)));
}

// The loop, the following stack and the row follower of a ghost go with it, in the paint
// that ends its exit: no commit comes between.
TEST(FinishedExits, TheGhostsLoopsStacksAndFollowersGoWithIt) {
  panel_shown = true;
  testing::Window w(leaving_motions);
  w.frame(0.25);
  w.frame(1.0 / 60);
  const auto& motion = dynamic_cast<const commit::apply::motion::SceneMotion&>(w.driver.motion());
  const commit::NodeId panel = w.node("panel").id;
  const commit::NodeId spinner = w.node("spinner").id;
  const commit::NodeId list = w.node("list").id;
  const commit::NodeId row = w.node("row").id;
  ASSERT_TRUE(w.rt.loops.contains(spinner));
  ASSERT_TRUE(motion.follow_stacks().contains(list));
  ASSERT_TRUE(motion.row_followers().contains(row));

  panel_shown = false;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  ASSERT_TRUE(in_list(w, panel)) << "the panel plays its exit";
  const std::uint64_t applies = w.driver.state.applies;
  int frames = 0;
  for (; frames < 120 && in_list(w, panel); ++frames) {
    EXPECT_TRUE(w.rt.loops.contains(spinner)) << "kept while the ghost is drawn, frame " << frames;
    w.frame(1.0 / 60);
  }
  ASSERT_LT(frames, 120) << "the exit ends";
  ASSERT_EQ(w.driver.state.applies, applies) << "no commit since the exit began";
  EXPECT_FALSE(w.rt.loops.contains(spinner));
  EXPECT_FALSE(motion.follow_stacks().contains(list));
  EXPECT_FALSE(motion.row_followers().contains(row));
}

}  // namespace
}  // namespace kelp::runtime::paint
