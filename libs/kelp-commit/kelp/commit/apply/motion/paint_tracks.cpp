#include "kelp/commit/apply/motion/paint_tracks.h"

#include <algorithm>
#include <unordered_map>

#include "kelp/commit/apply/carried_gaps.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Invalidation;
namespace prop = kelp_motion::prop;

bool has_tracks(const FlatNode& n) { return n.visual && !n.visual->paint_tracks.empty(); }

// The same fill track (kind and identity) in both commits.
bool same_fill_track(const FlatNode& old, const FlatNode& now) {
  if (!now.visual) return false;
  constexpr auto fill = static_cast<std::uint32_t>(TrackKind::Fill);
  for (const el::PaintTrack& t : now.visual->paint_tracks)
    if (t.property == fill && std::ranges::any_of(old.visual->paint_tracks, [&](const el::PaintTrack& o) {
          return o.property == fill && o.source == t.source;
        }))
      return true;
  return false;
}

void rest(kelp_motion::Scene& scene, NodeId id, TrackKind kind) {
  switch (kind) {
    case TrackKind::Offset:
      return scene.retarget2(id, prop::Offset, Invalidation::Offset, {0, 0});
    case TrackKind::Scale:
      return scene.retarget1(id, prop::Scale, Invalidation::Scale, 1.0f);
    case TrackKind::Trim:
      return scene.release(id, el::prop_id(el::MotionProp::trim));
    default:
      return;
  }
}

}  // namespace

bool declares_track(const FlatNode& n, TrackKind kind) {
  return n.visual && std::ranges::any_of(n.visual->paint_tracks, [&](const el::PaintTrack& t) {
           return t.property == static_cast<std::uint32_t>(kind);
         });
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
    if (same_fill_track(old, now)) paint_mut(now).background = paint_of(old).background;
    for (const el::PaintTrack& t : old.visual->paint_tracks)
      if (!declares_track(now, TrackKind{t.property})) rest(scene, now.id, TrackKind{t.property});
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
