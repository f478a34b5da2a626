// The element motion properties: one store key each, the value kinds the scene
// gives the keys agree with what the properties hold, and their listing names.
#include "kelp/el/motion_prop.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "kelp_motion/scene/scene.h"
#include "kelp_motion/store/queries.h"

namespace kelp::el {
namespace {

using kelp_motion::PropId;
using kelp_motion::ValueKind;

// Expands a multi-slot property into consecutive keys, so shadow_colour with 4 slots gives 69, 70,
// 71 and 72.
std::vector<PropId> slots_of(MotionProp first, std::size_t count) {
  std::vector<PropId> out;
  for (std::size_t k = 0; k < count; ++k) out.push_back(prop_id(first, k));
  return out;
}

std::vector<PropId> colour_keys() {
  // Nine single colours, then 4 shadow and 8 radial slots, make 21 keys. A new colour property has
  // to be added here by hand to be covered by the tests below.
  std::vector<PropId> out{prop_id(MotionProp::fill),           prop_id(MotionProp::border_colour),
                          prop_id(MotionProp::text_colour),    prop_id(MotionProp::hover_colour),
                          prop_id(MotionProp::press_colour),   prop_id(MotionProp::gradient_start),
                          prop_id(MotionProp::gradient_end),   prop_id(MotionProp::outline_colour),
                          prop_id(MotionProp::bottom_border_colour)};
  for (const PropId p : slots_of(MotionProp::shadow_colour, shadow_slots)) out.push_back(p);
  for (const PropId p : slots_of(MotionProp::radial_colour, radial_slots)) out.push_back(p);
  return out;
}

std::vector<PropId> all_keys() {
  std::vector<PropId> out = colour_keys();
  // These 7 and the 4 shadow geometries bring the 21 colours to 32 keys.
  for (const MotionProp p : {MotionProp::hover, MotionProp::press, MotionProp::press_scale, MotionProp::icon_turn,
                             MotionProp::element_scale, MotionProp::group_rest, MotionProp::trim})
    out.push_back(prop_id(p));
  for (const PropId p : slots_of(MotionProp::shadow, shadow_slots)) out.push_back(p);
  return out;
}

TEST(MotionProp, EverySlotHasItsOwnKeyAmongTheElementProperties) {
  const std::vector<PropId> keys = all_keys();
  // The set drops duplicates, so equal sizes mean no two slots share a key. Together with the
  // bounds below, the 32 distinct keys fill the 32 ids from 64 to 95 exactly, so a further
  // property needs an id outside this range and a change to the upper bound.
  EXPECT_EQ(std::set<PropId>(keys.begin(), keys.end()).size(), keys.size());
  for (const PropId p : keys) {
    EXPECT_GE(p, 64) << p;  // below are the scene's own properties
    EXPECT_LE(p, 95) << p;
  }
}

// Each under what the commit's writes of it invalidate.
TEST(MotionProp, TheSceneGivesEachTheKindItHolds) {
  using kelp_motion::Invalidation;
  using kelp_motion::value_kind_of;
  for (const PropId p : colour_keys()) EXPECT_EQ(value_kind_of(p, Invalidation::Colors), ValueKind::Color) << p;
  for (const PropId p : slots_of(MotionProp::shadow, shadow_slots))
    EXPECT_EQ(value_kind_of(p, Invalidation::Geometry), ValueKind::Point) << p;
  EXPECT_EQ(value_kind_of(prop_id(MotionProp::element_scale), Invalidation::Scale), ValueKind::Ratio);
  EXPECT_EQ(value_kind_of(prop_id(MotionProp::press_scale), Invalidation::Scale), ValueKind::Ratio);
  EXPECT_EQ(value_kind_of(prop_id(MotionProp::group_rest), Invalidation::Opacity), ValueKind::Fraction);
  EXPECT_EQ(value_kind_of(prop_id(MotionProp::icon_turn), Invalidation::Rotation), ValueKind::Turn);
}

TEST(MotionProp, ScalesShadowsAndIconTurnsKeepAnElementMoving) {
  struct Case {
    PropId prop;
    bool want;
  };
  // The shadow colours are probed at their first and last slots, both listed in moving_props. For
  // shadow geometry only slot 0 is listed, so slots 1 and 3 must not count even though their
  // tracks run just the same.
  const Case cases[] = {{prop_id(MotionProp::icon_turn), true},        {prop_id(MotionProp::shadow_colour), true},
                        {prop_id(MotionProp::shadow_colour, 3), true}, {prop_id(MotionProp::shadow), true},
                        {prop_id(MotionProp::press_scale), true},      {prop_id(MotionProp::element_scale), true},
                        {prop_id(MotionProp::shadow, 1), false},       {prop_id(MotionProp::shadow, 3), false},
                        {prop_id(MotionProp::fill), false},            {prop_id(MotionProp::hover), false}};
  kelp_motion::Store store;
  const kelp_motion::Loops loops;
  kelp_motion::NodeId id = 50;
  for (const Case& c : cases) {
    // The track starts at 0 and is then animated towards 1, so it is running when queried. The
    // kind is Length for each case because the expected answers differ by key alone.
    const auto h = store.jump1(id, c.prop, ValueKind::Length, 0.0f);
    kelp_motion::Transition tr = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.3f, 0.0f));
    const float one[1] = {1.0f};
    store.animate(h.track, one, tr);
    EXPECT_EQ(kelp_motion::node_in_motion(store, loops, false, id, moving_props()), c.want) << c.prop;
    // A fresh node for each case keeps the tracks started by earlier cases, which stay in the same
    // store, from making this one count as moving.
    ++id;
  }
}

}  // namespace
}  // namespace kelp::el
