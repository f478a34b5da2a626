/*
 * Positions a headless window by writing its origin, in device pixels, to rt.input.device_origin.
 * That field is also where the next placement finds the display holding the window, so requests
 * build on each other.
 */
#include "kelp/tooling/window_place.h"

#include <array>
#include <cmath>

#include "kelp/runtime/runtime.h"
#include "kelp/tooling/desktop/placed_line.h"
#include "kelp/tooling/desktop/placement_request.h"

namespace kelp::tooling::headless {
namespace {

namespace displays = desktop::displays;

// A window move as a host reports it: the content origin in device pixels
// of the display the window is on.
void move_to(runtime::Runtime& rt, const displays::VirtualDisplay& on, double x, double y) {
  const displays::DevicePoint at = displays::to_device(on, {.x = x, .y = y});
  rt.input.device_origin = std::array<std::int32_t, 2>{at.x, at.y};
}

}  // namespace

void place_at_start(runtime::Runtime& rt, const displays::DisplayLayout& layout) {
  const displays::VirtualDisplay& d = displays::primary(layout);
  // A 200 x 100 window on an 800 x 600 display at 0,0 starts at 300,250.
  move_to(rt, d, d.x + std::round((d.width - rt.viewport[0]) / 2), d.y + std::round((d.height - rt.viewport[1]) / 2));
}

json::Value::Object place_as_asked(runtime::Runtime& rt, const desktop::displays::DisplayLayout& layout,
                                   const windows::overlay::PositionMode& asked, double t) {
  const displays::VirtualDisplay& on = displays::display_of_window(layout, rt.input.device_origin);
  const displays::Placed placed =
      displays::place(layout, displays::on_display(on, asked), rt.viewport[0], rt.viewport[1]);
  // The origin is converted with the display named in the answer, not with the one looked up
  // above, since the point is given in that display's terms.
  move_to(rt, displays::with_id(layout, placed.display), placed.x, placed.y);
  return desktop::window::placed_answer(placed, t);
}

}  // namespace kelp::tooling::headless
