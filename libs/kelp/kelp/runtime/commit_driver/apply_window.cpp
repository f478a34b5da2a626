/*
 * Gathers the runtime's state into the window that `Driver::commit` hands to the apply once the
 * view, focus and caret have settled. The two callbacks hold the runtime by reference and act on
 * it when called. At that point the node list is lent to the driver's retained record, so
 * `rt.nodes` does not hold the installed list.
 */
#include "kelp/runtime/commit_driver/apply_window.h"

#include "kelp/input/hover/hover.h"
#include "kelp/runtime/cache_layer_trim.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::commit_driver {

commit::apply::ApplyWindow apply_window(runtime::Runtime& rt) {
  return {.scene = rt.motion.get(),
          .text = rt.text_cx.get(),
          .virtual_stacks = rt.virtual_stacks,
          .loops = rt.loops,
          .viewport = rt.viewport,
          .scale = rt.scale,
          .clock = rt.clock,
          .anim_t = rt.motion_time.time,
          .loop_time_offset = rt.paint_lead,
          .trace_attached = rt.trace_attached,
          .reduced_motion = rt.reduced_motion,
          .time_scale = rt.motion_time.time_scale,
          .caret_sync = rt.caret_sync,
          .commit_generation = rt.commit_generation,
          .aspect_watch = rt.aspect_watch,
          .reused_ranges = rt.reused_ranges,
          .frame_nodes = rt.frame_nodes,
          .tree = rt.tree,
          .playground_root = rt.playground_live ? &rt.playground_live->record.root_node : nullptr,
          // The paint service is looked up at each trim.
          .trim_cache_layers =
              [&rt](bool any_cached) {
                // The cast gives null both when no paint service is set and when the service keeps
                // no layers; either way there is nothing to trim.
                if (auto* owner = dynamic_cast<runtime::CacheLayerOwner*>(rt.services.paint.get()))
                  owner->trim_cache_layers(rt, any_cached);
              },
          .forget_hover = [&rt](const commit::FlatNode& gone) { input::hover::forget_key(rt, gone); }};
}

}  // namespace kelp::runtime::commit_driver
