#include "kelp/runtime/paint/finished_exits.h"

#include <unordered_set>
#include <vector>

#include "kelp/commit/apply/list_summary.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/hover/hover.h"
#include "kelp/keys/upkeep.h"
#include "kelp/paint/pass/finished_exits.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

void forget_records(runtime::Runtime& rt, commit_driver::Driver& driver, const commit::FlatNode& gone) {
  input::hover::forget_key(rt, gone);
  driver.state.scroll_states.erase(gone.id);
  rt.loops.erase(gone.id);
}

// The motion the apply keeps per node: word reveals, following stacks and their row
// followers, and flights (with their landings and unclipped ids, which follow the
// settle list).
void forget_motion_records(commit_driver::Driver& driver, const std::unordered_set<commit::NodeId>& gone) {
  auto* motion = dynamic_cast<commit::apply::motion::SceneMotion*>(&driver.motion());
  if (!motion) return;
  for (const commit::NodeId id : gone) {
    motion->word_schedules().erase(id);
    motion->follow_stacks().erase(id);
    motion->row_followers().erase(id);
  }
  commit::apply::motion::FlightState& flights = motion->flight_state();
  if (std::erase_if(flights.settle, [&](const auto& e) { return gone.contains(e.id); }) != 0) {
    flights.flight_data().retain_listed(flights.settle);
  }
}

// What the runtime and the commit derive from the list, worked out for the list left.
void refresh_derived(runtime::Runtime& rt, commit_driver::Driver& driver) {
  rt.key_index.built_for.reset();
  rt.key_index.last_read.reset();
  keys::after_apply(rt);
  driver.state.summary = commit::apply::summarize(rt.nodes, driver.state.pending_scroll);
  // Live values the gone nodes read are let go; the window is not woken for that.
  if (rt.wake_handle) {
    const bool dirty = rt.live_dirty;
    rt.rebind_nodes();
    rt.live_dirty = rt.live_dirty && dirty;
  }
}

}  // namespace

bool drop_finished_exits(runtime::Runtime& rt, commit_driver::Driver& driver) {
  if (!rt.motion) return false;
  const commit::FlatList gone =
      kelp::paint::pass::drop_finished(rt.nodes, driver.state.live_nodes, *rt.motion, driver.retained.id_map);
  if (gone.empty()) return false;
  std::unordered_set<commit::NodeId> ids;
  for (const commit::FlatNode& node : gone) {
    forget_records(rt, driver, node);
    ids.insert(node.id);
  }
  forget_motion_records(driver, ids);
  refresh_derived(rt, driver);
  return true;
}

}  // namespace kelp::runtime::paint
