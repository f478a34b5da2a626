#include "kelp/runtime/playground/commit_stage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/keys/focus.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/tooling/leaving.h"
#include "kelp/window/runtime_staging.h"
#include "kelp/window/stage_reset.h"

namespace kelp::runtime::playground {
namespace {

using Kind = PlaygroundRequestKind;

bool focus_in_side(const Runtime& rt) {
  if (!rt.focused_key) return false;
  const std::optional<std::uint32_t> node = commit::index_of_path(rt.nodes, *rt.focused_key);
  return node && commit::playground::area_of(rt.nodes, *node) == FocusArea::Side;
}

// Opening, closing and choosing a story take the focus; restaging and a new
// variant keep a focus in the side column.
bool releases_focus(const Runtime& rt, const std::vector<Kind>& kinds) {
  const auto any = [&](auto pred) { return std::any_of(kinds.begin(), kinds.end(), pred); };
  if (any([](Kind k) { return static_cast<int>(k) <= static_cast<int>(Kind::Select); })) return true;
  if (any([](Kind k) { return k == Kind::Restage || k == Kind::SetVariant; })) return !focus_in_side(rt);
  return false;
}

// Opening, closing, choosing, restaging and a new variant put another story
// (or none) on the stage.
bool changes_story(const std::vector<Kind>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](Kind k) {
    return static_cast<int>(k) <= static_cast<int>(Kind::Restage) || k == Kind::SetVariant;
  });
}

// No memoised subtree of the previous view is reused.
void forget_memo(Runtime& rt) {
  rt.memo->entries.clear();
  rt.memo->records.clear();
}

// The exits still playing stop: their scene nodes go, and their copies with
// them, so that nothing the previous story removed fades out over the next
// one. Everything else keeps its motion: the playground's own elements go on
// as they were.
void cut_exits(Runtime& rt) {
  if (!rt.motion) return;
  std::vector<commit::NodeId> leaving;
  std::size_t cursor = 0;
  while (const std::optional<commit::NodeId> id = tooling::next_leaving(rt.nodes, cursor, *rt.motion))
    leaving.push_back(*id);
  // A leaving node takes its subtree with it, which may hold later ones.
  for (const commit::NodeId id : leaving)
    if (const std::optional<std::uint32_t> slot = rt.motion->slot_of(id)) rt.motion->remove(*slot);
}

void insert_wake(Runtime& rt, double at) {
  std::vector<double>& wakes = rt.wake_deadlines;
  const auto place = std::lower_bound(wakes.begin(), wakes.end(), at);
  if (place == wakes.end() || *place != at) wakes.insert(place, at);
}

// The window's time scale and wake-ups after a change of story: a stage that
// was live gives the window back its time scale, one that opened keeps the
// window's; a story that asks for frames gets one at once.
void follow_stage(Runtime& rt, PlaygroundLive& live, bool was_live) {
  if (was_live) {
    rt.motion_time.time_scale = live.time_scale;
  } else {
    live.time_scale = rt.motion_time.time_scale;
  }
  if (live.open() && live.wants_frames()) insert_wake(rt, rt.clock);
}

}  // namespace

bool commit_stage(Runtime& rt) {
  if (!rt.playground_live) return false;
  window::playground_stage(rt);
  PlaygroundLive& live = *rt.playground_live;
  if (!live.has_requests()) return false;
  const std::vector<Kind> kinds = live.request_kinds();
  const bool was_live = live.open();
  if (releases_focus(rt, kinds)) focus::set_focus(rt, std::nullopt, false);
  if (!live.apply_requests(rt.state_ref(), rt.clock)) return false;
  forget_memo(rt);
  rt.needs_relayout = true;
  if (!changes_story(kinds)) return true;
  cut_exits(rt);
  window::forget_story_interaction(rt);
  follow_stage(rt, live, was_live);
  return true;
}

}  // namespace kelp::runtime::playground
