/*
 * Carries a placement asked through the window host's types over to the types of the virtual
 * displays. display_of_window finds the display a window is on, and on_display ties the request to
 * that display's id.
 */
#include "kelp/tooling/desktop/placement_request.h"

#include <type_traits>
#include <variant>

namespace kelp::desktop::displays {

const VirtualDisplay& display_of_window(const DisplayLayout& layout,
                                        const std::optional<std::array<std::int32_t, 2>>& origin) {
  // With no point, at_point falls back to the primary display.
  if (!origin) return at_point(layout, std::nullopt);
  return at_point(layout, DevicePoint{.x = (*origin)[0], .y = (*origin)[1]});
}

Placement on_display(const VirtualDisplay& d, const windows::overlay::PositionMode& asked) {
  namespace overlay = windows::overlay;
  const PositionMode position = std::visit(
      [](const auto& m) -> PositionMode {
        using M = std::decay_t<decltype(m)>;
        // The two sets of types share their names but are distinct, so each is mapped by hand.
        // Whatever is neither Anchored nor Frame becomes Fill, so a mode added to the host's
        // variant would compile and fill the display.
        if constexpr (std::is_same_v<M, overlay::Anchored>) {
          const HEdge h = m.h == overlay::HEdge::Start ? HEdge::Start
                          : m.h == overlay::HEdge::End ? HEdge::End
                                                       : HEdge::Centre;
          return Anchored{.h = h,
                          .v = m.v == overlay::VEdge::Top ? VEdge::Top : VEdge::Bottom,
                          .inset_v = m.inset1,
                          .inset_h = m.inset2};
        } else if constexpr (std::is_same_v<M, overlay::Frame>) {
          return FrameIn{.x = m.x, .y = m.y, .width = m.width, .height = m.height};
        } else {
          return Fill{};
        }
      },
      asked);
  return {.display = OnDisplay{d.id}, .position = position};
}

}  // namespace kelp::desktop::displays
