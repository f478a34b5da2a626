#pragma once
// Matched-element flights: an element that enters with a matched id continues
// the element that carried the same id before and has just left. It travels
// from where the old element was seen, its fill and opacity start from the
// old element's current values, and its subtree arrives with it instead of
// playing entries of its own. When two elements of one commit carry the same
// id, the later one in tree order is matched and, with the warning list on,
// the repair is reported.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/commit/apply/motion/keyed_lists.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/motion/flights.h"
#include "kelp/runtime/motion/flight_record.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {

// An element of this commit that carries a matched id, in tree order.
struct MatchedEntry {
  el::Rc<std::string> id;
  std::uint32_t index = 0;  // in the new list
  bool entering = false;    // it entered the scene in this commit
};

struct SettleEntry {
  NodeId id;
  Frame frame;
  bool operator==(const SettleEntry&) const = default;
};

// A text a handler sent to another element: where the text stood in the
// window, and the key path of the element it lands in.
struct LandingEntry {
  std::string key_path;
  std::array<float, 2> origin{};  // window points
};

// How the last paint placed a node: a point p of the window lies at
// (p - origin) / scale + translation in the node's space; the node itself
// was drawn displaced by `displacement`.
struct PaintedNode {
  std::array<float, 2> origin{};
  float scale = 1.0f;
  std::array<float, 2> translation{};
  std::array<float, 2> displacement{};
};

// What the flights keep of a window between commits.
struct FlightState {
  // The carriers of matched ids at the last commit, in tree order.
  std::vector<std::pair<commit::motion::flights::Key, NodeId>> matched;
  // Kept only when the tooling asks for warnings.
  std::optional<std::vector<std::string>> warnings;
  // Nodes in flight and the frame they fly to.
  std::vector<SettleEntry> settle;
  // Landings queued by the frame driver since the last commit.
  std::vector<LandingEntry> landing_queue;
  // The landings in flight; the paint samples them as it draws their nodes.
  std::vector<runtime::motion::FlightRecord> landed;
  // Nodes in flight that are drawn without any clip.
  std::vector<NodeId> flight_ids;
  // The nodes of the last paint in paint order, with how each was placed.
  std::vector<NodeId> painted_ids;
  std::vector<PaintedNode> painted;
  // How far the last paint moved each node down beside its layout (a row of a
  // following stack growing above it), by its place in the last paint.
  std::vector<float> painted_shift;
  // The painted records describe the current list: set by a paint, cleared by
  // every apply.
  bool painted_current = false;
  // An entry left the settle list in this commit (a landed flight whose target
  // moved had its travel finished): the apply links the list's paint order
  // although nothing may be in flight any more. Reset by every node pass.
  bool settle_left = false;

  // The landings and the unclipped ids, kept in step with `settle`.
  KeyedLists flight_data() { return {.records = landed, .keys = flight_ids}; }
};

// Queues a text landing for the next commit.
void queue_landing(FlightState& state, std::string key_path, std::array<float, 2> origin);

// The landing of node `id`, when it has one.
runtime::motion::FlightRecord* landing_of(FlightState& state, NodeId id);

struct FlightInputs {
  std::span<const MatchedEntry> entries;
  const ApplyPlan& plan;
  bool animates = false;  // neither instant nor resetting, and motion is not reduced
};

void flights_on_commit(kelp_motion::Scene& scene, FlightState& state, const FlightInputs& in);

// Landings queued since the last commit fly their destination in from where
// the text stood: a destination new to the tree, or one taken back while it
// was leaving. The queue is emptied whether or not the commit animates.
void land_texts(kelp_motion::Scene& scene, FlightState& state, const FlightInputs& in);

}  // namespace kelp::commit::apply::motion
