/*
 * Supplies the store keys whose running tracks count an element as moving. The span views a static
 * array, so it stays valid after the call and callers own nothing.
 */
#include "kelp/el/motion_prop.h"

namespace kelp::el {

std::span<const kelp_motion::PropId> moving_props() {
  static constexpr kelp_motion::PropId props[] = {
      prop_id(MotionProp::press_scale),      prop_id(MotionProp::element_scale),    prop_id(MotionProp::icon_turn),
      prop_id(MotionProp::shadow_colour, 0), prop_id(MotionProp::shadow_colour, 1), prop_id(MotionProp::shadow_colour, 2),
      prop_id(MotionProp::shadow_colour, 3), prop_id(MotionProp::shadow)};
  static_assert(shadow_slots == 4, "every shadow colour keeps its element moving");
  return props;
}

}  // namespace kelp::el
