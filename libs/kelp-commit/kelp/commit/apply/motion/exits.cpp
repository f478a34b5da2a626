#include "kelp/commit/apply/motion/exits.h"

#include <algorithm>
#include <optional>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/id_index.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using Index = IdIndex;

enum class Parent { Root, Living, Gone };

struct ParentOf {
  Parent kind = Parent::Root;
  std::optional<std::uint32_t> new_index;  // a living parent or an earlier ghost
};

ParentOf parent_of(const FlatNode& node, const FlatList& old_nodes, const Index& index, std::size_t real_count) {
  if (!node.parent) return {};
  const auto it = index.find(old_nodes.at(*node.parent).id);
  if (it == index.end()) return {.kind = Parent::Gone};
  return {.kind = it->second < real_count ? Parent::Living : Parent::Gone, .new_index = it->second};
}

// Removal at once instead of an exit.
bool removed_at_once(const kelp_motion::Scene& scene, const ExitInputs& in, std::size_t i, const FlatNode& node,
                     const FlatNode* living_parent) {
  if (in.tx.reset) return true;
  if (in.instant || (living_parent && living_parent->instant))
    return scene.presence_state(node.id).first != kelp_motion::Leaving;
  return !in.old_visible.empty() && in.old_visible[i] == 0;
}

// The copy that is drawn while the exit plays: no paint tracks, and a text
// field without text, history or handlers (ghosts take no input).
// A secret shown in the clear is hidden again before the ghost is drawn: its
// text becomes the mask (the plain bytes zero-filled) and is laid out anew,
// since the old layout holds the plain glyphs.
void mask_secret(FlatNode& ghost, bool field_revealed, const ExitInputs& in) {
  const bool shown = field_revealed || (ghost.text && ghost.text->secure && ghost.text->revealed);
  if (!shown || !ghost.text) return;
  el::TextBody& body = ghost.text.make_mut();
  body.secure = true;
  body.mask_secure();
  ghost.text_layout = {};
  if (!in.text) return;
  const float width = std::max(0.0f, ghost.frame.width - ghost.insets.left - ghost.insets.right);
  text_layout::layout_node(*in.text, ghost, width, in.scale);
}

FlatNode ghost_of(const FlatNode& node, std::optional<std::uint32_t> parent, const ExitInputs& in) {
  FlatNode ghost = node;
  ghost.parent = parent;
  if (ghost.visual && !ghost.visual->paint_tracks.empty()) visual_mut(ghost).paint_tracks.clear();
  const bool field_revealed = ghost.edit && ghost.edit->state.secure && ghost.edit->state.revealed;
  mask_secret(ghost, field_revealed, in);
  if (ghost.edit) {
    // Made the ghost's own first: the wipe must never reach a field state
    // that another holder still shows.
    el::EditField& field = ghost.edit.make_mut();
    field.state.reset_text({});
    field.state.history.reset();
    field.state.revealed = false;
    field.field_callbacks = {};
    field.editor.reset();
  }
  return ghost;
}

}  // namespace

std::size_t exit_removed_nodes(kelp_motion::Scene& scene, const ExitInputs& in) {
  const std::size_t real_count = in.new_nodes.size();
  // The common commit keeps every old node at its place: nothing left, no index needed.
  if (old_ids_in_place(in.old_nodes, in.new_nodes, in.carried)) return 0;
  Index index;
  index.reserve(real_count);
  for (std::uint32_t i = 0; i < real_count; ++i) index.emplace(in.new_nodes[i].id, i);
  bool any_left = false;
  for (const FlatNode& n : in.old_nodes) any_left = any_left || !index.contains(n.id);
  if (!any_left) return 0;

  for (std::size_t i = 0; i < in.old_nodes.size(); ++i) {
    const FlatNode& node = in.old_nodes[i];
    if (node.taken || index.contains(node.id)) continue;
    if (!scene.slot_of(node.id)) {
      if (in.forget) in.forget(node);
      continue;
    }
    const ParentOf parent = parent_of(node, in.old_nodes, index, real_count);
    if (parent.kind != Parent::Gone) {
      const FlatNode* living = parent.kind == Parent::Living ? &in.new_nodes.at(*parent.new_index) : nullptr;
      if (removed_at_once(scene, in, i, node, living)) {
        if (const auto slot = scene.slot_of(node.id)) scene.remove(*slot);
      } else {
        // A parent that stays may give its departing children their exit.
        const el::Decoration* d = living ? paint_of(*living).decoration.get() : nullptr;
        if (d && d->child_exit) scene.set_exit_look(node.id, *d->child_exit);
        scene.begin_exit(node.id);
      }
    } else if (!in.tx.reset && in.in_flight && in.in_flight(node.id)) {
      // A node whose parent left too leaves inside its parent's ghost; one
      // still flying to its place plays its own exit.
      scene.begin_exit(node.id);
    }
    const auto at = static_cast<std::uint32_t>(in.new_nodes.size());
    in.new_nodes.push_back(ghost_of(node, parent.new_index, in));
    index.emplace(node.id, at);
  }
  return in.new_nodes.size() - real_count;
}

}  // namespace kelp::commit::apply::motion
