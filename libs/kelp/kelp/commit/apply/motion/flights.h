#pragma once
// Matched-element flights: an element that enters with a matched id continues
// the element that carried the same id before and has just left. It travels
// from where the old element was seen, its fill and opacity start from the
// old element's current values, and its subtree arrives with it instead of
// playing entries of its own. When two elements of one commit carry the same
// id, the later one in tree order is matched and, with the warning list on,
// the repair is reported.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/runtime/motion/flights.h"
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

// What the flights keep of a window between commits.
struct FlightState {
  // The carriers of matched ids at the last commit, in tree order.
  std::vector<std::pair<runtime::motion::flights::Key, NodeId>> matched;
  // Kept only when the tooling asks for warnings.
  std::optional<std::vector<std::string>> warnings;
  // Nodes in flight and the frame they fly to.
  std::vector<SettleEntry> settle;
};

struct FlightInputs {
  std::span<const MatchedEntry> entries;
  const ApplyPlan& plan;
  bool animates = false;  // neither instant nor resetting, and motion is not reduced
};

void flights_on_commit(kelp_motion::Scene& scene, FlightState& state, const FlightInputs& in);

}  // namespace kelp::commit::apply::motion
