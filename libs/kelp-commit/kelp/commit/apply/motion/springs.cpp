/*
 * Resolves which springs drive one node in one commit. The result of node_springs goes into
 * commit_travel, which turns it into one transition per axis; the override flag inside it decides
 * whether the node's own travel springs are still considered.
 */
#include "kelp/commit/apply/motion/springs.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::MotionSpec;
using kelp_motion::SpringSpec;
using kelp_motion::Transition;

constexpr float kQuickTravel = 0.78f;

SpringSpec from_tx(const runtime::SpringSpec& s) { return {s.duration, s.bounce}; }

}  // namespace

NodeSprings node_springs(const FlatNode& node, const runtime::Tx& tx) {
  const SpringSpec own{node.spring_duration, node.spring_bounce};
  const bool overridden = tx.motion && tx.motion->spring.has_value();
  const SpringSpec motion = overridden ? from_tx(*tx.motion->spring) : own;
  MotionSpec spec = MotionSpec::spring_or_jump(motion.duration, motion.bounce);
  // Replaces the kind alone. The override flag stays as it was, so a transaction that gives just a
  // kind still lets the node's travel springs replace this spec in commit_travel.
  if (tx.motion && tx.motion->kind) spec.kind = *tx.motion->kind;
  const SpringSpec paint = tx.paint_spring ? from_tx(*tx.paint_spring) : own;
  // Half the paint duration, but at least 0.1 s: 0.6 gives 0.3, while 0.15 would give 0.075 and is
  // raised to 0.1.
  const SpringSpec quick = SpringSpec::checked(std::max(0.5f * paint.duration, 0.1f), paint.bounce);
  return {.motion = motion, .motion_spec = spec, .motion_overridden = overridden, .paint = paint, .quick_paint = quick};
}

kelp_motion::TravelSpec commit_travel(const FlatNode& node, const NodeSprings& springs) {
  kelp_motion::TravelSpec spec;
  spec.x = Transition::of(springs.motion_spec);
  spec.y = Transition::of(springs.motion_spec);
  if (springs.motion_overridden) return spec;
  if (node.visual && node.visual->travel_springs) {
    const auto& own = *node.visual->travel_springs;
    spec.x = Transition::of(MotionSpec::spring_or_jump(own.position.duration, own.position.bounce));
    spec.y = Transition::of(MotionSpec::spring_or_jump(own.size.duration, own.size.bounce));
  } else if (node.mark == 1 && spec.x.spec.kind == MotionSpec::Spring) {
    // A 0.5 s spring becomes 0.39 s; y keeps its full length.
    spec.x.spec.a *= kQuickTravel;
  }
  for (Transition* t : {&spec.x, &spec.y})
    if (t->spec.kind == MotionSpec::Spring) SpringSpec::checked(t->spec.a, t->spec.b);
  return spec;
}

}  // namespace kelp::commit::apply::motion
