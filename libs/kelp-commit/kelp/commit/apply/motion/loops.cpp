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

}  // namespace

void loops_on_commit(kelp_motion::Loops& loops, const kelp_motion::Scene& scene, std::span<const FlatNode> nodes,
                     double frame_time, const kelp_motion::Store* clocks, std::span<const std::uint8_t> holdings) {
  std::erase_if(loops, [&](const auto& e) { return !scene.slot_of(e.first); });
  if (loops.empty() && !visit_holding(holdings, nodes.size(), {Holding::visual},
                                      [&](std::size_t i) { return loop_of(nodes[i]).has_value(); }))
    return;
  for (const FlatNode& n : nodes) {
    const double t = clocks ? clocks->clock_time(n.id) : frame_time;
    const auto& spec = loop_of(n);
    const auto it = loops.find(n.id);
    if (spec) {
      kelp_motion::looping::Loop& loop =
          it != loops.end() ? it->second : loops.emplace(n.id, kelp_motion::looping::Loop::create(*spec, t)).first->second;
      loop.update(*spec, t);
      loop.intensity().spring_to(1.0f, kBlend, 0.0f, t);
    } else if (it != loops.end()) {
      it->second.intensity().spring_to(0.0f, kBlend, 0.0f, t);
    }
  }
}

}  // namespace kelp::commit::apply::motion
