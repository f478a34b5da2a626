/*
 * Collects one frame's facts into a plain value from the runtime, the display list and the surface
 * configuration, none of which it changes.
 */
#include "kelp/windows/frame_facts.h"

#include <cstddef>
#include <span>

#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows::pacing {

FrameFacts frame_facts(const runtime::Runtime& rt, const runtime::paint::PaintRoad* road,
                       const surface::Configuration* surface, bool displayed) {
  FrameFacts facts;
  facts.activity.queued_input = !rt.events.empty();
  // A pending commit and a pending relayout count alike: either one means that the runtime still
  // has work.
  facts.activity.queued_requests = rt.needs_commit || rt.needs_relayout;
  facts.activity.live_values_changed = rt.live_dirty || rt.wake_handle->requested();
  facts.timer_deadline = timer_deadline(glue::times(rt));
  facts.frame_items_want_frame = rt.animating;
  // Without a road the instance fields keep their defaults, and the same holds for the surface
  // fields below.
  if (road != nullptr) {
    const auto& instances = road->tables().list.instances;
    facts.instance_count = instances.size();
    // as_bytes gives a view of the instances' memory, not a copy, so the display list must stay
    // unchanged while that view is used.
    facts.instances = std::as_bytes(std::span(instances));
  }
  if (surface != nullptr) {
    // Enums and flags are flattened to 32-bit integers.
    facts.surface = {.width = surface->width,
                     .height = surface->height,
                     .format = static_cast<std::uint32_t>(surface->format.format),
                     .format_params = static_cast<std::uint32_t>(surface->linear),
                     .alpha_mode = static_cast<std::uint32_t>(surface->alpha)};
  }
  facts.scale = rt.scale;
  facts.display_flags = {rt.dark, displayed};
  facts.root = {0, 0, rt.viewport[0], rt.viewport[1]};
  return facts;
}

}  // namespace kelp::windows::pacing
