// The element motion properties: one store key each, and the value kinds the
// scene gives the keys agree with what the properties hold.
#include "kelp/el/motion_prop.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kelp_motion/scene/scene.h"

namespace kelp::el {
namespace {

using kelp_motion::PropId;
using kelp_motion::ValueKind;

std::vector<PropId> slots_of(MotionProp first, std::size_t count) {
  std::vector<PropId> out;
  for (std::size_t k = 0; k < count; ++k) out.push_back(prop_id(first, k));
  return out;
}

std::vector<PropId> colour_keys() {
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
  for (const MotionProp p : {MotionProp::hover, MotionProp::press, MotionProp::press_scale, MotionProp::icon_turn,
                             MotionProp::element_scale, MotionProp::group_rest, MotionProp::trim})
    out.push_back(prop_id(p));
  for (const PropId p : slots_of(MotionProp::shadow, shadow_slots)) out.push_back(p);
  return out;
}

TEST(MotionProp, EverySlotHasItsOwnKeyAmongTheElementProperties) {
  const std::vector<PropId> keys = all_keys();
  EXPECT_EQ(std::set<PropId>(keys.begin(), keys.end()).size(), keys.size());
  for (const PropId p : keys) {
    EXPECT_GE(p, 64) << p;  // below are the scene's own properties
    EXPECT_LE(p, 95) << p;
  }
}

TEST(MotionProp, TheSceneGivesEachTheKindItHolds) {
  for (const PropId p : colour_keys()) EXPECT_EQ(kelp_motion::value_kind_of(p), ValueKind::Color) << p;
  for (const PropId p : slots_of(MotionProp::shadow, shadow_slots))
    EXPECT_EQ(kelp_motion::value_kind_of(p), ValueKind::Point) << p;
  EXPECT_EQ(kelp_motion::value_kind_of(prop_id(MotionProp::element_scale)), ValueKind::Ratio);
  EXPECT_EQ(kelp_motion::value_kind_of(prop_id(MotionProp::press_scale)), ValueKind::Ratio);
  EXPECT_EQ(kelp_motion::value_kind_of(prop_id(MotionProp::group_rest)), ValueKind::Fraction);
  EXPECT_EQ(kelp_motion::value_kind_of(prop_id(MotionProp::icon_turn)), ValueKind::Turn);
}

}  // namespace
}  // namespace kelp::el
