/*
 * Resolves clock rates down the tree and re-bases running animations when a node's clock jumps.
 * `rates` carries progress between calls: each call resumes at its size, so parents must precede
 * their children in the list.
 */
#include "kelp/commit/motion/loop_clock.h"

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::motion::loop_clock {

void advance(Inputs in, std::size_t end, std::vector<float>& rates, bool uniform) {
  if (end < rates.size()) base::fatal("assertion failed: end >= rates.len()");
  if (end > in.nodes.size()) base::fatal("index out of bounds: end beyond the flat nodes");
  kelp_motion::Store& store = in.scene.store;
  for (std::size_t i = rates.size(); i < end; ++i) {
    const FlatNode& n = in.nodes[i];
    const float own = uniform ? 1.0f : n.loop_rate;
    // A node at 0.5 under a parent at 2 runs at 1.
    const float rate = (n.parent && *n.parent < rates.size()) ? own * rates[*n.parent] : own;
    rates.push_back(rate);
    if (uniform && !in.scene.slot_of(n.id)) continue;
    const double before = store.clock_time(n.id);
    store.set_node_rate(n.id, rate);
    // Shifting starts by the jump keeps elapsed time: a clock going from 10 to 4 moves a start of
    // 9 to 3, still 1 elapsed.
    const double d = store.clock_time(n.id) - before;
    if (d == 0.0) continue;
    if (auto it = in.timed_texts.find(n.id); it != in.timed_texts.end()) {
      for (TimedTextEntry& e : it->second) e.start += d;
    }
    if (auto it = in.loops.find(n.id); it != in.loops.end()) it->second.shift(d);
  }
}

}  // namespace kelp::commit::motion::loop_clock
