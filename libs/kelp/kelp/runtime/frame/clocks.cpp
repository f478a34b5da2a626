#include "kelp/runtime/frame/clocks.h"

#include <algorithm>
#include <chrono>

#include "kelp/paint/pass/time_step.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

void advance_clock(Runtime& rt, double span) {
  if (rt.on_virtual_time()) {
    rt.clock += span;
    return;
  }
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - *rt.start_instant;
  rt.clock = since.count() >= 0.0 ? since.count() : 0.0;
}

void advance_loop_clocks(Runtime& rt, double d) { kelp::paint::pass::advance_clocks(rt.loop_clocks, d); }

void motion_catch_up(Runtime& rt, double span) {
  if (!rt.motion_wake || rt.animating) return;
  const double ts = rt.time_scale;
  const MotionWake w = *rt.motion_wake;
  const double grow = std::max(0.0, w.motion_target - std::max(w.wake_at - rt.clock, 0.0) * ts - rt.anim_t - span * ts);
  rt.anim_t += grow;
  advance_loop_clocks(rt, grow);
  if (rt.clock >= w.wake_at) rt.motion_wake.reset();
}

void motion_advance(Runtime& rt, double advance) {
  if (!(advance > 0.0)) return;
  const double d = advance * static_cast<double>(rt.time_scale);
  rt.anim_t += d;
  advance_loop_clocks(rt, d);
  rt.scroll_time += static_cast<float>(d);
  rt.services.scroll->advance_followers(rt, static_cast<float>(d));
  rt.services.scroll->step(rt, static_cast<float>(d));
}

void absorb_hitch(Runtime& rt, double paint_advance) {
  rt.paint_lead = static_cast<double>(rt.time_scale) * paint_advance;
  // The store keeps a copy of the motion clock.
  rt.motion->store.set_time(rt.anim_t);
  rt.motion_clock.absorb_hitch(rt.clock, rt.anim_t + rt.paint_lead, rt.time_scale, rt.loops, rt.motion->store);
}

}  // namespace kelp::runtime
