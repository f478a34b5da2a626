// The scene's dense per-slot answers (ids, states, marks) and the rest opacity kept in
// each record against what the records themselves hold, over sequences of changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

constexpr double kTableFrame = 1.0 / 60.0;
constexpr NodeId kLastId = 9;

SceneNodeSpec table_spec(Rect r, std::optional<NodeId> parent = std::nullopt, float opacity = 1.0f) {
  SceneNodeSpec s;
  s.parent = parent;
  s.rect = r;
  s.opacity = opacity;
  s.presence.enter_duration = 0.2f;
  s.presence.exit_duration = 0.2f;
  s.presence.enter.opacity = 0.25f;
  s.presence.exit.opacity = 0.0f;
  return s;
}

void table_frame(Scene& scene) {
  scene.store.set_time(scene.store.time() + kTableFrame);
  scene.frame();
}

// The rest opacity as the record's own fields give it.
float record_rest_opacity(const SceneNode& n) {
  const float p = 1.0f;
  const float look = n.look_a[0] * (1.0f - p) + n.look_b[0] * p;
  return std::clamp(look * n.base_opacity, 0.0f, 1.0f);
}

// Every slot's dense answers against its record, and every guess of slot_near against
// the id map's answer, for the ids the sequence uses and one it never does.
void expect_in_step(const Scene& scene, const char* what) {
  for (std::uint32_t slot = 0; slot < scene.slot_count(); ++slot) {
    const SceneNode& n = scene.node(slot);
    if (n.alive != 0) {
      EXPECT_EQ(scene.state_at(slot), n.state) << what << " slot " << slot;
      EXPECT_EQ(scene.slot_of(n.id), slot) << what << " slot " << slot;
    } else {
      EXPECT_LT(scene.state_at(slot), 0) << what << " slot " << slot;
    }
    const bool tracked = n.props[prop::Presence].has_value() || n.props[prop::Opacity].has_value();
    EXPECT_EQ(n.opacity_tracked != 0, tracked) << what << " slot " << slot;
    if (n.alive != 0 && !tracked) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(n.rest_opacity), std::bit_cast<std::uint32_t>(record_rest_opacity(n)))
          << what << " slot " << slot;
    }
  }
  std::size_t leaving = 0;
  for (std::uint32_t slot = 0; slot < scene.slot_count(); ++slot) {
    if (scene.node(slot).alive != 0 && scene.node(slot).state == Leaving) ++leaving;
  }
  EXPECT_EQ(scene.leaving_count(), leaving) << what;
  for (NodeId id = 1; id <= kLastId + 1; ++id) {
    for (std::uint32_t guess = 0; guess <= scene.slot_count(); ++guess) {
      EXPECT_EQ(scene.slot_near(id, guess), scene.slot_of(id)) << what << " id " << id << " guess " << guess;
    }
  }
}

TEST(SlotTable, DenseAnswersFollowTheRecords) {
  Scene scene;
  const Rect box{0, 0, 20, 10};
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"roots and children",
       [&] {
         scene.insert(1, table_spec(box), false, 0);
         scene.insert(2, table_spec(box, 1, 0.5f), false, 0);
         scene.insert(3, table_spec(box, 2, 2.0f), false, 0);
         scene.insert(4, table_spec(box), true, 0);
       }},
      {"a frame", [&] { table_frame(scene); }},
      {"an entry finished at once", [&] { scene.ensure_entered(4); }},
      {"an exit begun", [&] { scene.begin_exit(3); }},
      {"a leaving node inserted again", [&] { scene.insert(3, table_spec(box, 2, 2.0f), true, 0); }},
      {"an entry restarted", [&] { scene.restart_enter(4); }},
      {"an opacity motion", [&] { scene.spring1(2, prop::Opacity, Invalidation::Opacity, 0.1f, 0.3f, 0.0f); }},
      {"frames",
       [&] {
         for (int i = 0; i < 5; ++i) table_frame(scene);
       }},
      {"a subtree removed", [&] { scene.remove_id(1); }},
      {"freed slots taken again",
       [&] {
         scene.insert(5, table_spec(box, std::nullopt, 0.75f), false, 0);
         scene.insert(6, table_spec(box, 5), true, 0);
       }},
      {"a travel from a rectangle",
       [&] {
         scene.travel_from(5, {5, 5, 10, 10}, TravelSpec{});
       }},
      {"a travel to another node",
       [&] {
         scene.insert(7, table_spec(box), false, 0);
         scene.travel_to(4, 7, TravelSpec{}, 1.0f, 2.0f);
       }},
      {"exits that end in frames",
       [&] {
         scene.begin_exit(6);
         scene.begin_exit(7);
         for (int i = 0; i < 40; ++i) table_frame(scene);
       }},
      {"a slot freed by an exit taken again", [&] { scene.insert(8, table_spec(box, 5, 0.3f), false, 0); }},
      // A node whose entry has not yet shown anything leaves at once: a reduced-motion
      // travel to itself still writes its freed record.
      {"a reduced-motion travel whose exit removes its target",
       [&] {
         SceneNodeSpec unseen = table_spec(box, 8);
         unseen.presence.enter.opacity = 0.0f;
         scene.insert(9, unseen, true, 0);
         scene.store.set_reduced_motion(true);
         scene.travel_to(9, 9, TravelSpec{}, 0, 0);
         scene.store.set_reduced_motion(false);
       }},
  };
  for (const Step& step : steps) {
    step.act();
    expect_in_step(scene, step.what);
  }
}

// A resolve takes the marked nodes and everything under them, in breadth-first order,
// and leaves no node marked: the records' flags tell a node changed itself (1) from one
// only moved by its parent (2).
TEST(SlotTable, ResolveTakesMarkedNodesAndTheirSubtrees) {
  struct Case {
    const char* what;
    std::vector<NodeId> touched;  // each given a new opacity
    std::vector<NodeId> changed;
    std::vector<std::uint32_t> low_flags;
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"a leaf", {3}, {3}, {1}},
      {"a middle node", {2}, {2, 3}, {1, 2}},
      {"the root", {1}, {1, 2, 4, 3}, {1, 2, 2, 2}},
      {"a parent and its child", {2, 3}, {2, 3}, {1, 1}},
      {"two roots", {4, 5}, {5, 4}, {1, 1}},
  };
  for (const Case& c : cases) {
    Scene scene;
    const Rect box{0, 0, 20, 10};
    scene.insert(1, table_spec(box), false, 0);
    scene.insert(2, table_spec(box, 1), false, 0);
    scene.insert(4, table_spec(box, 1), false, 0);
    scene.insert(3, table_spec(box, 2), false, 0);
    scene.insert(5, table_spec(box), false, 0);
    table_frame(scene);
    table_frame(scene);
    for (NodeId id : c.touched) scene.retarget1(id, prop::Opacity, Invalidation::Opacity, 0.5f);
    for (NodeId id = 1; id <= 5; ++id)
      EXPECT_EQ(scene.dirty(*scene.slot_of(id)), c.touched.end() != std::ranges::find(c.touched, id))
          << c.what << " id " << id;
    scene.store.set_time(scene.store.time() + kTableFrame);
    const FrameOutput out = scene.frame();
    std::vector<NodeId> changed;
    std::vector<std::uint32_t> low;
    for (const ResolvedNode& r : out.changed) {
      changed.push_back(r.id);
      low.push_back(r.flags & 3u);
    }
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(low, c.low_flags) << c.what;
    for (std::uint32_t slot = 0; slot < scene.slot_count(); ++slot) EXPECT_FALSE(scene.dirty(slot)) << c.what;
  }
}

}  // namespace
}  // namespace kelp_motion
