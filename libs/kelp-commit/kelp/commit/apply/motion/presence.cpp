/*
 * Puts a node of the new tree into the scene when it has no slot there or its scene node is
 * leaving, and reports which of the two it was. The scene state is read first, because the insert
 * changes it. The entered mark left in the pass context lets children that enter with their row
 * stay quiet, so a parent has to be handled before its children.
 */
#include "kelp/commit/apply/motion/presence.h"

#include <string>
#include <string_view>

#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply::motion {
namespace {

using kelp_motion::Leaving;
using kelp_motion::PresenceSpec;

// True when the enter look changes nothing to the eye: full opacity and scale, centred anchor, no
// offset, blur or reveal edge. The exit look is not considered.
bool plain(const PresenceSpec& look) {
  const kelp_motion::Look& e = look.enter;
  return !e.reveal_edge && e.opacity == 1.0f && e.scale == 1.0f && e.anchor == std::array<float, 2>{0.5f, 0.5f} &&
         e.offset == std::array<float, 4>{} && e.blur == 0.0f && e.fade == 1.0f && e.wide == 0;
}

const PresenceSpec* declared(const FlatNode& node) {
  return node.visual && node.visual->presence_look ? node.visual->presence_look.get() : nullptr;
}

// The entry is animated unless something asks for it to be quiet.
bool animates(const PassContext& cx, std::uint32_t i, bool quiet, bool managed, bool leaving) {
  const FlatNode& node = cx.plan.new_nodes[i];
  if (quiet || node.quiet_entry) return false;
  const PresenceSpec* look = declared(node);
  // A managed node appears with its row, so without a look of its own it would add the default
  // fade from 0 on top of the row's entry.
  if (managed && !leaving && (!look || plain(*look)) && !cx.window.reduced_motion) return false;
  // With nobody to see the entry, it runs just for an element with a matched id.
  if (cx.unseen(i)) return node.visual && node.visual->matched_id;
  return true;
}

// A row of a virtual stack whose rows were replaced, which nobody saw at the last
// paint, comes back into the stack's window: its key joins the window keys and its
// entry, when it runs, starts over.
void reenter_row(PassContext& cx, const FlatNode& node, const FlatNode* parent) {
  if (!parent || cx.plan.unseen_old.empty() || !cx.plan.unseen_old.contains(node.id)) return;
  const auto stack = cx.window.virtual_stacks.find(parent->key_path);
  if (stack == cx.window.virtual_stacks.end()) return;
  const std::string_view path = node.key_path, above = parent->key_path;
  // The separator is checked as well as the prefix: under "list", the path "list/a" gives the key
  // "a", while "list2/a" is rejected.
  if (!(path.size() > above.size() && path.starts_with(above) && path[above.size()] == '/')) return;
  const runtime::virtual_list::VirtualList& list = stack->second.list;
  if (!list.keys_changed || list.rows_survive) return;
  stack->second.window_keys.insert(std::string(path.substr(above.size() + 1)));
  cx.scene.rewind_enter(node.id);
}

}  // namespace

PresenceSpec default_presence() {
  PresenceSpec spec;
  spec.enter_duration = 0.3f;
  spec.exit_duration = 0.24f;
  spec.enter.opacity = 0.0f;
  spec.exit.opacity = 0.0f;
  return spec;
}

const PresenceSpec& presence_of(const FlatNode& node) {
  static const PresenceSpec fallback = default_presence();
  const PresenceSpec* look = declared(node);
  return look ? *look : fallback;
}

PresenceOutcome presence_on_commit(PassContext& cx, std::uint32_t i) {
  const FlatNode& node = cx.plan.new_nodes[i];
  const FlatNode* parent = node.parent ? &cx.plan.new_nodes.at(*node.parent) : nullptr;
  const bool quiet = cx.plan.mode.instant || (parent && parent->instant);
  const bool parent_follows = parent && parent->has_follow();
  const bool managed = node.presence_mode == PresenceMode::with_row || parent_follows ||
                       (node.presence_mode == PresenceMode::as_row && node.parent && cx.entered(*node.parent));
  // Both flags describe the scene before the insert below and must be read ahead of it.
  const bool in_scene = cx.scene.slot_of(node.id).has_value();
  const bool leaving = in_scene && cx.scene.presence_state(node.id).first == Leaving;
  // A leaving node that comes back is not marked, so its as_row children are not managed on its
  // account.
  if (!in_scene) cx.mark_entered(i);
  if (in_scene && !leaving && !quiet) reenter_row(cx, node, parent);

  if (node.visual && node.visual->matched_id)
    cx.matched.push_back({.id = node.visual->matched_id, .index = i, .entering = !in_scene || leaving});
  if (!in_scene || leaving) {
    kelp_motion::Rect rect = node.frame;
    // A returning node is inserted at the frame it was already heading for, not at its new one; a
    // node without a slot starts at its new frame.
    if (leaving)
      if (const auto goal = cx.scene.frame_goal(node.id)) rect = *goal;
    const kelp_motion::SceneNodeSpec spec{
        .parent = parent ? std::optional<kelp_motion::NodeId>(parent->id) : std::nullopt,
        .rect = rect,
        .radius = paint_of(node).radii,
        .presence = presence_of(node),
        .opacity = paint_of(node).opacity};
    const float delay = paint_of(node).decoration ? paint_of(node).decoration->entry_delay : 0.0f;
    cx.scene.insert(node.id, spec, animates(cx, i, quiet, managed, leaving), delay);
    cx.scene.set_trailing(node.id, paint_of(node).trailing != 0);
    return {.inserted = !in_scene, .leaving = leaving};
  }
  if (cx.plan.tx.reset) cx.scene.restart_enter(node.id);
  cx.scene.set_trailing(node.id, paint_of(node).trailing != 0);
  return {};
}

}  // namespace kelp::commit::apply::motion
