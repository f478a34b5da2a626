#include "kelp/runtime/frame/clocks.h"

#include <algorithm>
#include <chrono>

#include "kelp/paint/pass/time_step.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {
namespace {

// Scroll followers and physics move by one scaled step of motion time.
void step_scrolling(Runtime& rt, float d) {
  rt.services.scroll->advance_followers(rt, d);
  rt.services.scroll->step(rt, d);
}

}  // namespace

void advance_clock(Runtime& rt, double span) {
  if (rt.on_virtual_time()) {
    rt.clock += span;
    return;
  }
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - *rt.start_instant;
  rt.clock = since.count() >= 0.0 ? since.count() : 0.0;
}

void motion_catch_up(Runtime& rt, double span) {
  if (!rt.motion_wake || rt.animating) return;
  kelp::paint::pass::MotionTime& m = rt.motion_time;
  const double ts = m.time_scale;
  const MotionWake w = *rt.motion_wake;
  // The node clocks follow in the paint pass, which sees the motion time moved.
  m.time += std::max(0.0, w.motion_target - std::max(w.wake_at - rt.clock, 0.0) * ts - m.time - span * ts);
  if (rt.clock >= w.wake_at) rt.motion_wake.reset();
}

void motion_advance(Runtime& rt, double advance) {
  if (!(advance > 0.0)) return;
  // Scrolling moves with the advance here and with the paint's own step in the pass,
  // so a frame's time reaches it once whichever way the host splits the frame.
  step_scrolling(rt, static_cast<float>(kelp::paint::pass::add_step(rt.motion_time, advance)));
}

void absorb_hitch(Runtime& rt, double paint_advance) {
  rt.paint_lead = static_cast<double>(rt.motion_time.time_scale) * paint_advance;
  // The store keeps a copy of the motion clock.
  rt.motion->store.set_time(rt.motion_time.time);
  rt.motion_clock.absorb_hitch(rt.clock, rt.motion_time.time + rt.paint_lead, rt.motion_time.time_scale, rt.loops,
                               rt.motion->store);
}

void paint_step(Runtime& rt, double dt) {
  const kelp::paint::pass::FrameStep s = kelp::paint::pass::advance_time(rt.motion_time, dt);
  kelp::paint::pass::advance_clocks(rt.motion->store.node_clocks(), s.clock_delta);
  rt.motion->store.set_time(rt.motion_time.time);
}

void paint_scrolling(Runtime& rt) {
  // A frame whose whole time is the paint's (a headless frame, an input-woken one)
  // still glides, flings and settles.
  step_scrolling(rt, static_cast<float>(rt.motion_time.last_step));
}

}  // namespace kelp::runtime
