#include "kelp/commit/apply/motion/loops.h"

#include <algorithm>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

constexpr float kBlend = 0.18f;  // seconds of the fade in and out

const std::optional<kelp_motion::LoopSpec>& loop_of(const FlatNode& n) {
  static const std::optional<kelp_motion::LoopSpec> none;
  return n.visual ? n.visual->loop : none;
}

// The time the node's loop is measured on: its clock, moved on by what the paint will
// add to that clock before it samples.
double time_base(const FlatNode& n, double frame_time, const kelp_motion::Store* clocks, double offset) {
  if (!clocks) return frame_time + offset;
  return clocks->clock_time(n.id) + offset * static_cast<double>(clocks->clock_rate(n.id));
}

// A sequence whose intensity was heading to nothing has faded out: declared again, it
// plays from its start rather than from where it was left.
bool faded_out(kelp_motion::looping::Loop& loop) { return loop.is_sequence() && loop.intensity().goals[0] == 0.0f; }

}  // namespace

void loops_on_commit(kelp_motion::Loops& loops, const kelp_motion::Scene& scene, std::span<const FlatNode> nodes,
                     double frame_time, const kelp_motion::Store* clocks, std::span<const std::uint8_t> holdings,
                     const LoopCommit& how) {
  std::erase_if(loops, [&](const auto& e) { return !scene.slot_of(e.first); });
  if (loops.empty() && !visit_holding(holdings, nodes.size(), {Holding::visual},
                                      [&](std::size_t i) { return loop_of(nodes[i]).has_value(); }))
    return;
  for (const FlatNode& n : nodes) {
    const double t = time_base(n, frame_time, clocks, how.time_offset);
    const auto& spec = loop_of(n);
    const auto it = loops.find(n.id);
    if (spec) {
      kelp_motion::looping::Loop* loop = nullptr;
      if (it != loops.end()) {
        loop = &it->second;
        loop->update(*spec, t);
        if (faded_out(*loop)) loop->restart(t);
      } else {
        loop = &loops.emplace(n.id, kelp_motion::looping::Loop::create(*spec, t)).first->second;
      }
      loop->intensity().spring_to(1.0f, kBlend, 0.0f, t);
      if (how.hold && loop->is_sequence()) loop->finish();
    } else if (it != loops.end()) {
      if (it->second.is_sequence()) it->second.finish();
      it->second.intensity().spring_to(0.0f, kBlend, 0.0f, t);
    }
  }
}

}  // namespace kelp::commit::apply::motion
