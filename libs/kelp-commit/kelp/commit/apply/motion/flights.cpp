/*
 * Turns carriers of matched ids and queued text landings into travels in the motion scene. On a
 * commit, flights_on_commit swaps this commit's carriers for those remembered in the state, and
 * where an id passed from a departed node to an entering one, fly hands position, fill and opacity
 * over. land_texts drains the landing queue and sends a destination in from a window point, mapped
 * through the records of the last paint. Both leave an entry in the shared settle list holding the
 * frame the node flies to. Flights must start before ghosts join the new list, since a departed id
 * found there counts as still present.
 */
#include "kelp/commit/apply/motion/flights.h"

#include "base/quoted.h"
#include "kelp/commit/apply/landing_hold.h"
#include "kelp/commit/apply/motion/paint_tracks.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp_layout/keys/path_match.h"
#include "kelp_motion/spring.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Invalidation;
namespace prop = kelp_motion::prop;
using el::MotionProp;

// The element of the new list that holds a matched id; the index is valid for this commit's list
// alone, which is why node ids are what the state keeps between commits.
struct Carrier {
  std::uint32_t index;
  bool entering;
};
using Carriers = std::unordered_map<std::string, Carrier>;

// The commit's carriers by id; a later carrier of an id replaces an earlier one.
Carriers carriers_of(std::span<const MatchedEntry> entries, std::optional<std::vector<std::string>>& warnings) {
  Carriers out;
  for (const MatchedEntry& e : entries) {
    // Entries arrive in tree order, so overwriting makes the last one win: with entries at 3 and 8
    // for one id, index 8 stays and 3 gets no flight.
    const auto [it, fresh] = out.insert_or_assign(*e.id, Carrier{e.index, e.entering});
    if (!fresh && warnings)
      warnings->push_back("duplicate matched id " + base::quoted(*e.id) +
                          ": the last element in tree order is matched; give each element its own id");
  }
  return out;
}

// The carriers as (id, node id) in tree order.
std::vector<std::pair<commit::motion::flights::Key, NodeId>> in_tree_order(const Carriers& carriers,
                                                                            const FlatList& nodes) {
  commit::motion::flights::FlightMap by_index;
  by_index.reserve(carriers.size());
  for (const auto& [id, c] : carriers) by_index.emplace_back(std::make_shared<const std::string>(id), c.index);
  // The map's iteration order is unspecified; sorting by index restores tree order, which the
  // backward walk in flights_on_commit relies on.
  std::ranges::sort(by_index, {}, [](const auto& e) { return e.second; });
  return commit::motion::flights::collect(by_index, nodes);
}

kelp_motion::SpringSpec flight_spring(const FlatNode& n, const runtime::Tx& tx) {
  // The transaction's spring wins over the element's own matched spring, and the fixed default
  // applies when neither is set.
  if (tx.motion && tx.motion->spring) return {tx.motion->spring->duration, tx.motion->spring->bounce};
  if (n.visual && n.visual->matched_spring) return *n.visual->matched_spring;
  return {0.4f, 0.0f};
}

// The subtree of node i: the nodes after it whose parent chain reaches it.
void enter_subtree(kelp_motion::Scene& scene, const FlatList& nodes, std::uint32_t i) {
  // A subtree is contiguous in the list, so the first node outside it ends the walk. With i = 2
  // and parents 2, 3, 0 for nodes 3, 4, 5, nodes 3 and 4 are entered; node 5 climbs to 0 and stops
  // the loop. Node i itself is not touched here.
  for (std::uint32_t k = i + 1; k < nodes.size(); ++k) {
    std::optional<std::uint32_t> up = nodes[k].parent;
    while (up && *up > i) up = nodes.at(*up).parent;
    if (up != i) return;
    scene.ensure_entered(nodes[k].id);
  }
}

using OldIndex = std::unordered_map<NodeId, std::uint32_t>;

std::array<float, 2> displacement_at(const FlightState& state, std::optional<std::uint32_t> k) {
  // No index, or one past the painted records, counts as not displaced.
  return k && *k < state.painted.size() ? state.painted[*k].displacement : std::array<float, 2>{};
}

// What the old and the new element's surroundings were displaced by at the last
// paint (scrolled containers, rows grown above the old element): the flight
// starts where the old element was seen, not merely where it was laid out.
std::array<float, 2> seen_correction(const FlightState& state, const ApplyPlan& plan, std::uint32_t old_index,
                                     std::uint32_t to_index, const OldIndex& before) {
  // The records are looked up by old list index below, which holds only while they describe that
  // list.
  if (!state.painted_current) return {0, 0};
  const std::array<float, 2> was = displacement_at(state, plan.old_nodes[old_index].parent);
  std::array<float, 2> now{};
  for (std::optional<std::uint32_t> up = plan.new_nodes[to_index].parent; up; up = plan.new_nodes.at(*up).parent) {
    const auto at = before.find(plan.new_nodes[*up].id);
    // An ancestor that is new in this commit has no painted record, so the search goes on to the
    // nearest one that was in the old list.
    if (at == before.end()) continue;
    now = displacement_at(state, at->second);
    break;
  }
  const float shift = old_index < state.painted_shift.size() ? state.painted_shift[old_index] : 0.0f;
  // Example: an old parent displaced by -120 in y, a row shift of 30 and a new ancestor at 0 give
  // 30 - 120 - 0 = -90, so the flight starts 90 higher than the old layout says.
  return {was[0] - now[0], shift + was[1] - now[1]};
}

void fly(kelp_motion::Scene& scene, FlightState& state, const ApplyPlan& plan, NodeId from, std::uint32_t to_index,
         const FlatNode& old, const std::array<float, 2>& correction) {
  const FlatNode& to = plan.new_nodes[to_index];
  const kelp_motion::SpringSpec spring = flight_spring(to, plan.tx);
  const kelp_motion::MotionSpec spec = kelp_motion::MotionSpec::spring_or_jump(spring.duration, spring.bounce);
  // A fill track on the old node holds the colour it has right now, perhaps midway through an
  // animation; the flat node's background serves when there is no such track.
  const kelp_motion::Color colour = scene.track_of(from, prop_id(MotionProp::fill))
                                        ? *scene.color(from, prop_id(MotionProp::fill))
                                        : paint_of(old).background;
  const std::optional<float> opacity = scene.scalar(from, prop::Opacity);
  kelp_motion::TravelSpec travel;
  travel.x = kelp_motion::Transition::of(spec);
  travel.y = kelp_motion::Transition::of(spec);
  scene.travel_to(from, to.id, travel, correction[0], correction[1]);
  // A fill or opacity track declared by the new element keeps control of that property. Otherwise
  // the value is first set to the old one and then animated to the new, so that it does not jump
  // at the start.
  if (!(colour == paint_of(to).background) && !declares_track(to, el::BoundProperty::fill)) {
    scene.retarget_color(to.id, prop_id(MotionProp::fill), Invalidation::Colors, colour);
    scene.animate4(to.id, prop_id(MotionProp::fill), Invalidation::Colors, paint_of(to).background, spring.duration,
                   spring.bounce);
  }
  if (opacity && *opacity != paint_of(to).opacity && !declares_track(to, el::BoundProperty::opacity)) {
    scene.retarget1(to.id, prop::Opacity, Invalidation::Opacity, *opacity);
    scene.spring1(to.id, prop::Opacity, Invalidation::Opacity, paint_of(to).opacity, spring.duration, spring.bounce);
  }
  enter_subtree(scene, plan.new_nodes, to_index);
  // Erasing first keeps one settle entry per node, with the newest target frame.
  std::erase_if(state.settle, [&](const SettleEntry& e) { return e.id == to.id; });
  state.settle.push_back({to.id, to.frame});
  // Erased even when this flight is clipped, so that an unclipped mark from an earlier flight does
  // not linger.
  std::erase(state.flight_ids, to.id);
  if (plan.tx.unclipped_flights) state.flight_ids.push_back(to.id);
}

kelp_motion::TravelSpec landing_travel(const runtime::Tx& tx) {
  // Unlike flight_spring, this does not consult the destination's matched spring.
  const kelp_motion::SpringSpec spring = tx.motion && tx.motion->spring
                                             ? kelp_motion::SpringSpec{tx.motion->spring->duration,
                                                                       tx.motion->spring->bounce}
                                             : kelp_motion::SpringSpec{0.4f, 0.0f};
  const kelp_motion::MotionSpec spec = kelp_motion::MotionSpec::spring_or_jump(spring.duration, spring.bounce);
  kelp_motion::TravelSpec travel;
  travel.x = kelp_motion::Transition::of(spec);
  travel.y = kelp_motion::Transition::of(spec);
  return travel;
}

// Where the destination's text starts inside it: the content origin of the
// first node of its subtree that shows laid-out text; (0, 0) without one.
std::array<float, 2> text_offset(const FlatList& nodes, std::uint32_t d) {
  const std::uint64_t end = subtree_end(nodes, d);
  for (std::uint64_t k = d; k < end; ++k) {
    const FlatNode& n = nodes[k];
    if (!n.text || !n.text_layout) continue;
    // Example: a destination at x 100 whose text node starts at 110 with a left inset of 4 gives
    // 14. When the destination holds the text itself, the offset is just its insets.
    return {n.rect.x0 + n.insets.left - nodes[d].rect.x0, n.rect.y0 + n.insets.top - nodes[d].rect.y0};
  }
  return {0, 0};
}

// How the nearest painted ancestor of node d was placed; identity without one.
PaintedNode painted_above(const FlightState& state, const FlatList& nodes, std::uint32_t d,
                          const std::unordered_map<NodeId, std::size_t>& position) {
  for (std::optional<std::uint32_t> up = nodes[d].parent; up; up = nodes.at(*up).parent) {
    const auto it = position.find(nodes.at(*up).id);
    if (it == position.end()) continue;
    if (it->second < state.painted.size()) return state.painted[it->second];
    // The nearest painted ancestor decides; if its record is missing, the identity is used rather
    // than a more distant ancestor.
    break;
  }
  return {};
}

}  // namespace

void queue_landing(FlightState& state, std::string key_path, std::array<float, 2> origin) {
  state.landing_queue.push_back({.key_path = std::move(key_path), .origin = origin});
}

// The pointer goes into the landed vector, so it must not be kept across a change to that list.
runtime::motion::FlightRecord* landing_of(FlightState& state, NodeId id) {
  const auto it = std::ranges::find(state.landed, id, &runtime::motion::FlightRecord::node);
  return it == state.landed.end() ? nullptr : &*it;
}

void land_texts(kelp_motion::Scene& scene, FlightState& state, const FlightInputs& in) {
  if (state.landing_queue.empty()) return;
  // Taken out before the check for animation, so a commit that does not animate drops its landings
  // instead of leaving them for a later one.
  const std::vector<LandingEntry> queue = std::exchange(state.landing_queue, {});
  if (!in.animates) return;
  const FlatList& nodes = in.plan.new_nodes;
  std::unordered_set<NodeId> old_ids;
  for (const FlatNode& n : in.plan.old_nodes) old_ids.insert(n.id);
  std::unordered_map<NodeId, std::size_t> position;
  for (std::size_t k = 0; k < state.painted_ids.size(); ++k) position.try_emplace(state.painted_ids[k], k);
  const kelp_motion::TravelSpec travel = landing_travel(in.plan.tx);
  for (const LandingEntry& e : queue) {
    const auto d_at = std::ranges::find_if(nodes, [&](const FlatNode& n) {
      return kelp_layout::path_matches_key(e.key_path, n.key_path,
                                           n.key ? std::optional<std::string_view>(*n.key) : std::nullopt);
    });
    // A key path that matches no node drops the landing; with several matches, the first in list
    // order is taken.
    if (d_at == nodes.end()) continue;
    const auto d = static_cast<std::uint32_t>(d_at - nodes.begin());
    const FlatNode& dest = *d_at;
    // A destination that was already shown lands only when it was leaving.
    if (old_ids.contains(dest.id) && scene.presence_state(dest.id).first != kelp_motion::Leaving) continue;
    const std::array<float, 2> text = text_offset(nodes, d);
    const PaintedNode p = painted_above(state, nodes, d, position);
    // Maps the window point into the ancestor's space, then backs off by the text offset so that
    // the text, not the box, starts there. Example: origin 300, ancestor origin 100, scale 2,
    // translation 10, text offset 14 and no displacement give 200 / 2 + 10 - 14 = 96.
    const float x = (e.origin[0] - p.origin[0]) / p.scale + p.translation[0] - text[0] - p.displacement[0];
    const float y = (e.origin[1] - p.origin[1]) / p.scale + p.translation[1] - text[1] - p.displacement[1];
    scene.travel_from(dest.id, {x, y, dest.width(), dest.height()}, travel);
    std::erase_if(state.settle, [&](const SettleEntry& s) { return s.id == dest.id; });
    state.settle.push_back({dest.id, dest.frame});
    // A repeated landing on the same node replaces its record, so landing_of finds the latest one.
    std::erase_if(state.landed, [&](const runtime::motion::FlightRecord& l) { return l.node == dest.id; });
    state.landed.push_back({.node = dest.id, .start_offset = p.displacement});
  }
}

void flights_on_commit(kelp_motion::Scene& scene, FlightState& state, const FlightInputs& in) {
  // With no entries but remembered carriers the function must go on, or ids that are gone would
  // stay in the state.
  if (in.entries.empty() && state.matched.empty()) return;
  const FlatList& new_nodes = in.plan.new_nodes;
  const Carriers carriers = carriers_of(in.entries, state.warnings);
  // Replaced before the check for animation, so an instant commit still records who carries which
  // id for the next one.
  const auto previous = std::exchange(state.matched, in_tree_order(carriers, new_nodes));
  if (!in.animates) return;
  std::unordered_map<NodeId, std::uint32_t> now;
  OldIndex before;
  for (std::uint32_t i = 0; i < new_nodes.size(); ++i) now.emplace(new_nodes[i].id, i);
  for (std::uint32_t i = 0; i < in.plan.old_nodes.size(); ++i) before.emplace(in.plan.old_nodes[i].id, i);
  // Walks backwards in tree order, so a carrier nested inside another is handled before the one
  // around it.
  for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
    const auto& [id, from] = *it;
    const auto c = carriers.find(*id);
    if (c == carriers.end() || !c->second.entering) continue;
    // A flight needs a source that has left the tree; while the old node is still in the new list,
    // the entering element gets no flight from it.
    if (new_nodes.at(c->second.index).id == from || now.contains(from)) continue;
    // The source must still have a scene node to take values from, and one already playing its
    // exit is left to finish it.
    if (!scene.slot_of(from) || scene.presence_state(from).first == kelp_motion::Leaving) continue;
    const auto old = before.find(from);
    if (old == before.end()) continue;
    fly(scene, state, in.plan, from, c->second.index, in.plan.old_nodes[old->second],
        seen_correction(state, in.plan, old->second, c->second.index, before));
  }
}

}  // namespace kelp::commit::apply::motion
