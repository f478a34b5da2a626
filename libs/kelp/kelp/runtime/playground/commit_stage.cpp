#include "kelp/runtime/playground/commit_stage.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/commit/playground/staging.h"
#include "kelp/keys/focus.h"
#include "kelp/runtime/runtime.h"
#include "kelp/window/runtime_staging.h"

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

// What a previous story could leave behind in the window's transient state.
void forget_previous_story(Runtime& rt) {
  rt.memo->entries.clear();
  rt.memo->records.clear();
}

}  // namespace

bool commit_stage(Runtime& rt) {
  if (!rt.playground_live) return false;
  window::playground_stage(rt);
  PlaygroundLive& live = *rt.playground_live;
  if (!live.has_requests()) return false;
  if (releases_focus(rt, live.request_kinds())) focus::set_focus(rt, std::nullopt, false);
  if (!live.apply_requests(rt.state_ref(), rt.clock)) return false;
  forget_previous_story(rt);
  rt.needs_relayout = true;
  return true;
}

}  // namespace kelp::runtime::playground
