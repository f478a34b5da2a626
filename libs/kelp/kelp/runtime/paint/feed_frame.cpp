/*
 * Gathers the runtime's current values into one frame description for the effect feed.
 */
#include "kelp/runtime/paint/feed_frame.h"

#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {

// `loops` points into `rt`, so the result must not outlive it; a read streak equal to the limit is
// not yet quiet.
kelp::paint::feed::WindowFrame feed_frame(const Runtime& rt) {
  return {.dark = rt.dark,
          .root_dark = rt.frame_root_is_dark(),
          .accent_half = rt.accent_half,
          .focus_ring_style = rt.focus_ring_style,
          .loops = &rt.loops,
          .anim_t = rt.motion_time.time,
          .time_scale = rt.motion_time.time_scale,
          .sequence_wakes = rt.sequence_wakes,
          .layout_quiet = rt.read_streak > kReadStreakLimit};
}

}  // namespace kelp::runtime::paint
