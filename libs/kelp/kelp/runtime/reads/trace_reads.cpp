/*
 * Answers a trace's questions by reaching from the runtime into its concrete paint service, commit
 * driver and motion store. Each read tolerates a part that is absent or of another kind and then
 * gives zero, false, nullopt or an empty list. Retarget counts and warnings exist only after their
 * switch-on call has run, so that call has to precede the frames to be traced.
 */
#include "kelp/runtime/reads/trace_reads.h"

#include <algorithm>
#include <unordered_map>

#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::trace_reads {
namespace {

// Either cast may fail, and null then means that no flight state exists. The result is borrowed
// and writable even through a const runtime, which keep_warnings relies on.
commit::apply::motion::FlightState* flight_state(const Runtime& rt) {
  auto* driver = dynamic_cast<commit_driver::Driver*>(rt.services.commit.get());
  if (driver == nullptr) return nullptr;
  auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver->motion());
  return motion ? &motion->flight_state() : nullptr;
}

}  // namespace

std::uint16_t anim_reasons(const Runtime& rt) {
  const auto* road = dynamic_cast<const paint::PaintRoad*>(rt.services.paint.get());
  return road ? road->anim_why() : 0;
}

bool video_frame(const Runtime& rt) { return (anim_reasons(rt) & kelp::paint::pass::anim_why::VIDEO) != 0; }

void count_retargets(Runtime& rt) {
  // An existing probe is left alone, so a repeated call does not disturb a count in progress.
  if (rt.motion && !rt.motion->store.probe()) rt.motion->store.enable_probe();
}

std::optional<Retargets> take_retargets(Runtime& rt) {
  if (!rt.motion) return std::nullopt;
  const std::optional<kelp_motion::RetargetProbe> probe = rt.motion->store.take_probe();
  if (!probe) return std::nullopt;
  return Retargets{.lanes = probe->count, .velocity_error = probe->largest_jump};
}

std::vector<kelp_motion::tracks::Listing> sampled_tracks(const Runtime& rt) {
  if (!rt.motion || rt.motion->store.changes().empty()) return {};
  // The map borrows the key paths from rt.nodes, so the node list must not change before the
  // listing is done.
  std::unordered_map<commit::NodeId, const std::string*> paths;
  paths.reserve(rt.nodes.size());
  for (const commit::FlatNode& n : rt.nodes) paths.emplace(n.id, &n.key_path);
  std::vector<kelp_motion::tracks::Listing> out =
      kelp_motion::tracks::list(rt.motion->store, [&](kelp_motion::NodeId id) -> std::optional<std::string> {
        const auto found = paths.find(id);
        if (found == paths.end()) return std::nullopt;
        return *found->second;
      });
  // unique drops only adjacent equals, hence the sort first: B, A, B becomes A, B, B and then A,
  // B.
  std::ranges::sort(out);
  const auto repeats = std::ranges::unique(out);
  out.erase(repeats.begin(), repeats.end());
  return out;
}

void keep_warnings(Runtime& rt) {
  // Emplacing only when unset keeps the warnings already recorded if this is called again.
  if (commit::apply::motion::FlightState* state = flight_state(rt); state && !state->warnings) state->warnings.emplace();
}

// An empty vector means warnings are kept but none came up; nullopt means they are not kept.
// Reading copies the list and leaves it in place.
std::optional<std::vector<std::string>> warnings(const Runtime& rt) {
  const commit::apply::motion::FlightState* state = flight_state(rt);
  if (state == nullptr) return std::nullopt;
  return state->warnings;
}

}  // namespace kelp::runtime::trace_reads
