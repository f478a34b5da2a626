#include "kelp/commit/apply/motion/travel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "kelp/commit/apply/motion/presence.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::MotionSpec;
using kelp_motion::Transition;
using kelp_motion::TravelSpec;

constexpr float kPushTolerance = 1.0f / 64.0f;

bool is_virtual_stack(const PassContext& cx, const FlatNode& node) {
  return cx.window.virtual_stacks.contains(node.key_path);
}

// Where the node's frame is heading (where it rests, once its motion settled); none
// before any motion.
std::optional<kelp_motion::Rect> shown_goal(const kelp_motion::Scene& scene, kelp_motion::NodeId id) {
  return scene.frame_goal(id);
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
  const bool follows = virtual_stack || parent_follows || node.presence_mode == PresenceMode::as_row;
  const bool idle = tx.no_hold && !cx.scene.store.is_running(node.id, kelp_motion::prop::Frame);
  const bool progress = cx.plan.mode.instant || node.presence_mode == PresenceMode::with_row || parent_follows || node.instant ||
                        virtual_stack || tx.no_layout_motion;
  const bool matched = node.visual && node.visual->matched_id;

  if (cx.unseen(i) && !matched && !cx.in_flight(node.id)) return TravelSpec::instant();
  if (cx.held(i)) return TravelSpec::instant();
  if (follows && !instant && !tx.no_layout_motion && !idle) {
    TravelSpec spec = commit_travel(node, springs);
    spec.y = Transition::of(MotionSpec::jump());
    return spec;
  }
  if (progress || idle) return TravelSpec::instant();
  return commit_travel(node, springs);
}

namespace {

// The node's travel progress and its speed; none when it does not travel.
std::optional<runtime::motion::TravelProgress> travel_progress(const kelp_motion::Scene& scene, NodeId id) {
  const auto value = scene.value2(id, kelp_motion::prop::Travel);
  if (!value) return std::nullopt;
  const auto velocity = scene.store.velocity2(id, kelp_motion::prop::Travel);
  return runtime::motion::TravelProgress{.value = *value, .velocity = velocity.value_or(std::array<float, 2>{})};
}

}  // namespace

std::unordered_set<NodeId> landed_flights(const kelp_motion::Scene& scene, std::span<const SettleEntry> settle,
                                          std::span<const runtime::motion::FlightRecord> landings, float scale) {
  std::unordered_set<NodeId> out;
  const float tol = 0.25f / std::max(scale, 1.0f);
  // A component that is not a number gives way to the other.
  const auto larger = [](float a, float b) {
    if (std::isnan(a)) return std::fabs(b);
    if (std::isnan(b)) return std::fabs(a);
    return std::max(std::fabs(a), std::fabs(b));
  };
  for (const SettleEntry& e : settle) {
    auto off = scene.visual_offset(e.id);
    if (!off) continue;
    const auto landing = std::ranges::find(landings, e.id, &runtime::motion::FlightRecord::node);
    if (landing != landings.end()) {
      const runtime::motion::FlightSample s = runtime::motion::track_sample(*landing, travel_progress(scene, e.id));
      for (int k = 0; k < 2; ++k) {
        (*off)[k] += s.offset[k];
        (*off)[2 + k] += s.velocity[k] - landing->velocity[k];
      }
    }
    if (larger((*off)[0], (*off)[1]) <= tol && larger((*off)[2] / 60, (*off)[3] / 60) <= tol) out.insert(e.id);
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
  if (cx.flights) {
    cx.flights->flight_data().retain_listed(cx.flights->settle);
    cx.flights->settle_left = true;
  }
  cx.scene.settle_travel(node.id);
}

// A node in flight keeps flying while its target stays; a moved target is
// retargeted, never jumped to.
void place_in_flight(PassContext& cx, const FlatNode& node, const NodeSprings& springs, TravelSpec spec,
                     bool parent_shifted) {
  auto& entries = *cx.settle;
  const auto first = std::ranges::find_if(entries, [&](const SettleEntry& e) { return e.id == node.id; });
  if (first->frame == node.frame && !parent_shifted) return;
  for (SettleEntry& e : entries)
    if (e.id == node.id) e.frame = node.frame;
  if (jumps(spec.x) && jumps(spec.y)) spec.x = spec.y = Transition::of(springs.motion_spec);
  std::array<float, 4> landing{0, 0, 0, 0};
  if (runtime::motion::FlightRecord* r = cx.flights ? landing_of(*cx.flights, node.id) : nullptr) {
    // A landing restarts from where it shows: its travel takes over what the
    // record still added, in window space, and the record starts afresh.
    const runtime::motion::FlightSample s = runtime::motion::restart(*r, travel_progress(cx.scene, node.id));
    landing = {s.offset[0], s.offset[1], s.velocity[0], s.velocity[1]};
    spec.travel = 1;
  }
  cx.scene.place_with(node.id, node.frame, spec, landing);
}

bool declares_placement_track(const el::VisualRecord& v) {
  return std::ranges::any_of(v.paint_tracks, [](const el::Binding& t) { return t.kind == el::BoundProperty::frame; });
}

// Where the node's frame is now (its track, else its layout rect); NaN outside the scene.
float current_y(const kelp_motion::Scene& scene, NodeId id) {
  const auto r = scene.rect(id, kelp_motion::prop::Frame);
  return r ? r->y : std::numeric_limits<float>::quiet_NaN();
}

// How far the node, a row of a following stack, was displaced by its stack's reorder.
float row_offset(const PassContext& cx, const FlatNode& node) {
  if (!cx.stacks || cx.stacks->empty() || !node.parent) return 0.0f;
  const auto stack = cx.stacks->find(cx.plan.new_nodes.at(*node.parent).id);
  return stack == cx.stacks->end() ? 0.0f : commit::row_reorder::offset_in(stack->second.reorder, node.id);
}

// The row (the node itself or an ancestor) whose parent is a following
// stack, nearest first.
std::optional<std::pair<NodeId, NodeId>> row_and_stack(const PassContext& cx, std::uint32_t from) {
  const FlatList& nodes = cx.plan.new_nodes;
  for (std::optional<std::uint32_t> r = from; r; r = nodes.at(*r).parent) {
    const auto up = nodes.at(*r).parent;
    if (!up) return std::nullopt;
    if (nodes.at(*up).has_follow()) return std::pair{nodes.at(*r).id, nodes.at(*up).id};
  }
  return std::nullopt;
}

// A stack row slides by how far its shown top lies from its new one. The
// first child of a node that moved records the move; when the move goes
// against the change of the enclosing row's extent, the row's stack takes it
// as a push for its followers instead of the child sliding.
Slide slide_of(PassContext& cx, std::uint32_t i, bool quiet) {
  const FlatNode& node = cx.plan.new_nodes[i];
  const runtime::Tx& tx = cx.plan.tx;
  const FlatNode* parent = node.parent ? &cx.plan.new_nodes.at(*node.parent) : nullptr;
  const bool follows = cx.window.virtual_stacks.contains(node.key_path) || (parent && parent->has_follow()) ||
                       node.presence_mode == PresenceMode::as_row;
  const bool idle = tx.no_hold && !cx.in_flight(node.id) &&
                    !cx.scene.store.is_running(node.id, kelp_motion::prop::Frame);
  const bool matched = node.visual && node.visual->matched_id;
  const bool hidden = cx.unseen(i) && !matched && !cx.in_flight(node.id);
  const bool in_flight = !quiet && cx.in_flight(node.id);
  Slide slide;
  if (follows && !quiet && !tx.no_layout_motion && !idle && !hidden && !cx.held(i) && !cx.in_flight(node.id)) {
    const float y = current_y(cx.scene, node.id);
    slide.amount = std::isnan(y) ? 0.0f : y - node.frame.y;
    slide.row_offset = row_offset(cx, node);
  }
  if (idle || node.presence_mode != PresenceMode::with_row || follows || hidden || quiet || tx.no_layout_motion || !parent) return slide;
  const std::uint32_t p = *node.parent;
  if (!in_flight && p + 1 == i) {
    const float y = current_y(cx.scene, node.id);
    if (!std::isnan(y) && std::fabs(y - node.frame.y) > kPushTolerance) cx.set_parent_delta(p, y - node.frame.y);
  }
  float d = cx.delta_of(p);
  if (in_flight || !(std::fabs(d) > kPushTolerance)) return slide;
  if (cx.stacks && cx.followers && !cx.followers->empty()) {
    if (const auto rs = row_and_stack(cx, p)) {
      const auto f = cx.followers->find(rs->first);
      const auto st = cx.stacks->find(rs->second);
      if (f != cx.followers->end() && st != cx.stacks->end()) {
        auto& pushes = st->second.pushes;
        const auto own = std::ranges::find_if(pushes, [&](const PendingPush& q) { return q.node == node.id; });
        if (own != pushes.end()) {
          d += own->amount;
          *own = pushes.back();
          pushes.pop_back();
        }
        const float change = f->second.target - f->second.value;
        if (change * d < 0 && std::fabs(change) > kPushTolerance) {
          pushes.push_back({.shown = f->second.value, .node = node.id, .row = rs->first, .amount = d});
          cx.mark_shift(i);
          return {};
        }
      }
    }
  }
  if (d == 0.0f) cx.mark_shift(i);
  return {.amount = d, .row_offset = d};
}

}  // namespace

Slide travel_on_commit(PassContext& cx, std::uint32_t i, const NodeSprings& springs, bool leaving) {
  const FlatNode& node = cx.plan.new_nodes[i];
  const bool quiet = cx.plan.mode.instant || node.instant;
  const bool parent_shifted = node.parent && cx.shifted(*node.parent);
  if (!quiet && !leaving && cx.settle && cx.landed.contains(node.id)) settle(cx, node, parent_shifted);
  // A later exit plays the look the element declares now.
  if (!leaving) cx.scene.set_presence_spec(node.id, presence_of(node));
  const TravelSpec spec = travel_spec(cx, i, springs);
  const Slide slide = slide_of(cx, i, quiet);
  if (!(node.visual && declares_placement_track(*node.visual))) {
    if (!quiet && cx.in_flight(node.id)) {
      place_in_flight(cx, node, springs, spec, parent_shifted);
      return slide;
    }
    if (const auto shown = shown_goal(cx.scene, node.id))
      if ((!jumps(spec.x) && shown->x != node.frame.x) || (!jumps(spec.y) && shown->y != node.frame.y))
        cx.mark_shift(i);
    cx.scene.place_with(node.id, node.frame, spec, {0, 0, 0, 0});
  }
  return slide;
}

}  // namespace kelp::commit::apply::motion
