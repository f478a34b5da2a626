/*
 * Gives a node its new frame on commit and chooses how it gets there. travel_on_commit lets a
 * landed flight end, refreshes the presence look, asks travel_spec for the first rule that
 * applies, then either retargets a node still in flight or places it. The settle list is shared
 * state: settle drops a node's entries and place_in_flight rewrites their frames. landed_flights
 * tells which listed travels count as over.
 */
#include "kelp/commit/apply/motion/travel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "kelp/commit/apply/motion/presence.h"
#include "kelp/runtime/runtime.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::MotionSpec;
using kelp_motion::Transition;
using kelp_motion::TravelSpec;

bool is_virtual_stack(const PassContext& cx, const FlatNode& node) {
  return cx.rt.virtual_stacks.contains(node.key_path);
}

// Where the node's frame is heading, else where it is; none before any motion.
std::optional<kelp_motion::Rect> shown_goal(const kelp_motion::Scene& scene, kelp_motion::NodeId id) {
  if (const auto goal = scene.store.goal_rect_of(id, kelp_motion::prop::Frame)) return goal;
  // The stored value is four edges, so (10, 20, 110, 40) becomes x 10, y 20, 100 wide and 20 high.
  if (const auto v = scene.store.value4(id, kelp_motion::prop::Frame))
    return kelp_motion::Rect{(*v)[0], (*v)[1], (*v)[2] - (*v)[0], (*v)[3] - (*v)[1]};
  return std::nullopt;
}

bool jumps(const Transition& t) { return t.spec.kind == MotionSpec::Jump; }

}  // namespace

TravelSpec travel_spec(const PassContext& cx, std::uint32_t i, const NodeSprings& springs) {
  const FlatNode& node = cx.plan.new_nodes[i];
  const runtime::Tx& tx = cx.plan.tx;
  const FlatNode* parent = node.parent ? &cx.plan.new_nodes.at(*node.parent) : nullptr;
  const bool parent_follows = parent && parent->has_follow();
  const bool virtual_stack = is_virtual_stack(cx, node);
  const bool instant = cx.plan.mode.instant || node.instant;
  const bool follows = virtual_stack || parent_follows || node.presence_mode == 2;
  const bool idle = tx.no_hold && !cx.scene.store.is_running(node.id, kelp_motion::prop::Frame);
  const bool progress = cx.plan.mode.instant || node.presence_mode == 1 || parent_follows || node.instant ||
                        virtual_stack || tx.no_layout_motion;
  const bool matched = node.visual && node.visual->matched_id;

  // A matched id or a flight under way lets even an unseen node go on to the later rules; being
  // held, tested next, has no such exception.
  if (cx.unseen(i) && !matched && !cx.in_flight(node.id)) return TravelSpec::instant();
  if (cx.held(i)) return TravelSpec::instant();
  if (follows && !instant && !tx.no_layout_motion && !idle) {
    TravelSpec spec = commit_travel(node, springs);
    // Only x keeps the commit's spring; y lands at once. An instant or idle node, or any under
    // no_layout_motion, skips this branch and jumps on both axes below.
    spec.y = Transition::of(MotionSpec::jump());
    return spec;
  }
  if (progress || idle) return TravelSpec::instant();
  return commit_travel(node, springs);
}

std::unordered_set<NodeId> landed_flights(const kelp_motion::Scene& scene, std::span<const SettleEntry> settle,
                                          float scale) {
  std::unordered_set<NodeId> out;
  // 0.25 at scale 1, 0.125 at scale 2; a scale below 1 counts as 1, which also avoids dividing by
  // zero.
  const float tol = 0.25f / std::max(scale, 1.0f);
  // A component that is not a number gives way to the other.
  const auto larger = [](float a, float b) {
    if (std::isnan(a)) return std::fabs(b);
    if (std::isnan(b)) return std::fabs(a);
    return std::max(std::fabs(a), std::fabs(b));
  };
  for (const SettleEntry& e : settle) {
    const auto off = scene.visual_offset(e.id);
    // The last two components are speeds per second; over 60 they give the distance of one frame,
    // so the limit at scale 1 is 15 per second. If both components of a pair are NaN, the
    // comparison fails and the node has not landed.
    if (off && larger((*off)[0], (*off)[1]) <= tol && larger((*off)[2] / 60, (*off)[3] / 60) <= tol) out.insert(e.id);
  }
  return out;
}

namespace {

// A flight that has landed ends when its node moved (or its parent shifted);
// its travel is finished at once and the node leaves the settle list.
void settle(PassContext& cx, const FlatNode& node, bool parent_shifted) {
  auto& entries = *cx.settle;
  const bool same =
      std::ranges::all_of(entries, [&](const SettleEntry& e) { return e.id != node.id || e.frame == node.frame; });
  if (same && !parent_shifted) return;
  std::erase_if(entries, [&](const SettleEntry& e) { return e.id == node.id; });
  cx.scene.settle_travel(node.id);
}

// A node in flight keeps flying while its target stays; a moved target is
// retargeted, never jumped to.
void place_in_flight(PassContext& cx, const FlatNode& node, const NodeSprings& springs, TravelSpec spec,
                     bool parent_shifted) {
  auto& entries = *cx.settle;
  const auto first = std::ranges::find_if(entries, [&](const SettleEntry& e) { return e.id == node.id; });
  // The result is read without a test for the end, so the caller must ensure the list holds the
  // node.
  if (first->frame == node.frame && !parent_shifted) return;
  for (SettleEntry& e : entries)
    if (e.id == node.id) e.frame = node.frame;
  if (jumps(spec.x) && jumps(spec.y)) spec.x = spec.y = Transition::of(springs.motion_spec);
  cx.scene.place_with(node.id, node.frame, spec, {0, 0, 0, 0});
}

}  // namespace

void travel_on_commit(PassContext& cx, std::uint32_t i, const NodeSprings& springs, bool leaving) {
  const FlatNode& node = cx.plan.new_nodes[i];
  const bool quiet = cx.plan.mode.instant || node.instant;
  const bool parent_shifted = node.parent && cx.shifted(*node.parent);
  // Comes before travel_spec and the in_flight test, so that both see the node after its flight
  // has ended.
  if (!quiet && !leaving && cx.settle && cx.landed.contains(node.id)) settle(cx, node, parent_shifted);
  // A later exit plays the look the element declares now.
  if (!leaving) cx.scene.set_presence_spec(node.id, presence_of(node));
  const TravelSpec spec = travel_spec(cx, i, springs);
  if (!quiet && cx.in_flight(node.id)) return place_in_flight(cx, node, springs, spec, parent_shifted);
  // Read before place_with hands over the new frame, while the old goal can still be compared. A
  // change on an axis that jumps marks no shift.
  if (const auto shown = shown_goal(cx.scene, node.id))
    if ((!jumps(spec.x) && shown->x != node.frame.x) || (!jumps(spec.y) && shown->y != node.frame.y))
      cx.mark_shift(i);
  cx.scene.place_with(node.id, node.frame, spec, {0, 0, 0, 0});
}

}  // namespace kelp::commit::apply::motion
