#include "kelp/commit/apply/motion/paint_tracks.h"

#include <algorithm>
#include <unordered_map>

#include "kelp/commit/apply/carried_gaps.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using el::BoundProperty;
using kelp_motion::Invalidation;
namespace prop = kelp_motion::prop;

bool has_tracks(const FlatNode& n) { return n.visual && !n.visual->paint_tracks.empty(); }

// Two declarations of one track: the same property bound to the same source.
const el::Binding* same_track(const std::vector<el::Binding>& old_tracks, const el::Binding& t) {
  const auto it = std::ranges::find_if(
      old_tracks, [&](const el::Binding& o) { return o.kind == t.kind && o.source == t.source; });
  return it == old_tracks.end() ? nullptr : &*it;
}

// Each track the new node declares again takes over the old one's running state,
// so it plays on where it was; a reset starts its current run again from its
// beginning. True when the fill track was among them.
bool take_running_states(const FlatNode& old, FlatNode& now, bool reset) {
  if (!now.visual) return false;
  bool fill = false;
  for (el::Binding& t : visual_mut(now).paint_tracks) {
    const el::Binding* before = same_track(old.visual->paint_tracks, t);
    if (!before) continue;
    t.state = before->state;
    if (reset) t.state.start.reset();
    fill |= t.kind == BoundProperty::fill;
  }
  return fill;
}

void rest(kelp_motion::Scene& scene, NodeId id, BoundProperty kind) {
  switch (kind) {
    case BoundProperty::offset:
      return scene.retarget2(id, prop::Offset, Invalidation::Offset, {0, 0});
    case BoundProperty::scale:
      return scene.retarget1(id, prop::Scale, Invalidation::Scale, 1.0f);
    case BoundProperty::trim:
      return scene.release(id, el::prop_id(el::MotionProp::trim));
    default:
      return;
  }
}

}  // namespace

bool declares_track(const FlatNode& n, BoundProperty kind) {
  return n.visual &&
         std::ranges::any_of(n.visual->paint_tracks, [&](const el::Binding& t) { return t.kind == kind; });
}

void carry_paint_tracks(kelp_motion::Scene& scene, const ApplyPlan& plan) {
  // The new list's id index, made at the first old node with tracks.
  std::unordered_map<NodeId, std::size_t> index;
  const auto carry = [&](const FlatNode& old) {
    if (index.empty()) {
      index.reserve(plan.new_nodes.size());
      for (std::size_t i = 0; i < plan.new_nodes.size(); ++i) index.emplace(plan.new_nodes[i].id, i);
    }
    const auto it = index.find(old.id);
    if (it == index.end()) return;  // it leaves with its exit
    FlatNode& now = plan.new_nodes[it->second];
    if (take_running_states(old, now, plan.tx.reset)) paint_mut(now).background = paint_of(old).background;
    for (const el::Binding& t : old.visual->paint_tracks)
      if (!declares_track(now, t.kind)) rest(scene, now.id, t.kind);
  };
  // A run that moved its nodes out of the old list left placeholders, whose visual
  // records went with the move: only the old nodes between such runs are read.
  for_each_gap(
      plan.carried, plan.old_nodes.size(), [](const SpliceRun& r) { return r.moved; },
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
          if (has_tracks(plan.old_nodes[j])) carry(plan.old_nodes[j]);
        return true;
      });
}

}  // namespace kelp::commit::apply::motion
