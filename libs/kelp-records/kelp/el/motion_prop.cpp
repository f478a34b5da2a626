#include "kelp/el/motion_prop.h"

#include "kelp_motion/store/tracks.h"

namespace kelp::el {
namespace {

// Whether `prop` is one of the `count` slots from `first` on.
bool in_slots(kelp_motion::PropId prop, MotionProp first, std::size_t count) {
  return prop >= prop_id(first) && prop < prop_id(first, count);
}

}  // namespace

std::string_view prop_name(kelp_motion::PropId prop) {
  if (in_slots(prop, MotionProp::shadow_colour, shadow_slots)) return "shadow-color";
  if (in_slots(prop, MotionProp::shadow, shadow_slots)) return "shadow";
  if (in_slots(prop, MotionProp::radial_colour, radial_slots)) return "radial-color";
  switch (static_cast<MotionProp>(prop)) {
    case MotionProp::fill: return "fill-color";
    case MotionProp::border_colour: return "border-color";
    case MotionProp::text_colour: return "text-color";
    case MotionProp::hover_colour: return "hover-color";
    case MotionProp::press_colour: return "press-color";
    case MotionProp::hover: return "hover";
    case MotionProp::press: return "press";
    case MotionProp::gradient_start:
    case MotionProp::gradient_end: return "gradient-color";
    case MotionProp::outline_colour: return "outline-color";
    case MotionProp::bottom_border_colour: return "border-bottom-color";
    case MotionProp::press_scale: return "press-scale";
    case MotionProp::icon_turn: return "icon-turn";
    case MotionProp::element_scale: return "scale";
    case MotionProp::group_rest: return "group-rest";
    case MotionProp::trim: return "trim";
    default: break;  // the slotted properties are named above
  }
  return kelp_motion::tracks::prop_name(prop);
}

std::span<const kelp_motion::PropId> moving_props() {
  static constexpr kelp_motion::PropId props[] = {
      prop_id(MotionProp::press_scale),      prop_id(MotionProp::element_scale),    prop_id(MotionProp::icon_turn),
      prop_id(MotionProp::shadow_colour, 0), prop_id(MotionProp::shadow_colour, 1), prop_id(MotionProp::shadow_colour, 2),
      prop_id(MotionProp::shadow_colour, 3), prop_id(MotionProp::shadow)};
  static_assert(shadow_slots == 4, "every shadow colour keeps its element moving");
  return props;
}

}  // namespace kelp::el
