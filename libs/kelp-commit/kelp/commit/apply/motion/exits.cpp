#include "kelp/commit/apply/motion/exits.h"

#include <algorithm>
#include <optional>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/id_index.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/text_spec.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/live/live_cell.h"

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

// The ghost's text laid out anew at its content width: what it shows changed, and the
// layout it held shows the old text.
void lay_out_again(FlatNode& ghost, const ExitInputs& in) {
  ghost.text_layout = {};
  if (!in.text) return;
  const float width = std::max(0.0f, ghost.frame.width - ghost.insets.left - ghost.insets.right);
  text_layout::layout_node(*in.text, ghost, width, in.scale);
}

// The ghost shows `text` in place of its own, as a hidden secret (its plain bytes are
// zero-filled by the replacement).
void show_mask(FlatNode& ghost, std::string text, const ExitInputs& in) {
  el::TextBody& body = ghost.text.make_mut();
  body.replace_text(std::move(text));
  body.secure = true;
  body.revealed = false;
  lay_out_again(ghost, in);
}

// A text field's ghost takes no input: no text, history or handlers. A secret field
// shown in the clear is hidden again first, and its ghost shows the field's own mask,
// as the field itself would once hidden.
void wipe_field(FlatNode& ghost, const ExitInputs& in) {
  // Made the ghost's own first: the wipe must never reach a field state that another
  // holder still shows.
  el::EditField& field = ghost.edit.make_mut();
  const bool shown_secret = field.state.secure && field.state.revealed;
  field.state.hide_secure();
  if (shown_secret && ghost.text) show_mask(ghost, field.state.display_text().text, in);
  field.state.reset_text({});
  field.state.history.reset();
  field.state.revealed = false;
  field.field_callbacks = {};
  field.editor.reset();
}

// A live text shows its cell's value as the node leaves, which may have moved on since
// the node's text was last refreshed.
void refresh_live_text(FlatNode& ghost, const ExitInputs& in) {
  if (!ghost.text || !ghost.text->live_source) return;
  std::string value = ghost.text->live_source->read().first;
  const el::TextBody& shown = *ghost.text;
  if (value == (shown.as_written ? shown.as_written->text : shown.text)) return;
  el::TextBody& body = ghost.text.make_mut();
  body.replace_text(std::move(value));
  el::text_spec::prepare(body);
  lay_out_again(ghost, in);
}

// The copy that is drawn while the exit plays: no paint tracks, a text field without
// text, history or handlers (ghosts take no input), a secret shown in the clear hidden
// again, and a live text as its cell holds it now.
FlatNode ghost_of(const FlatNode& node, std::optional<std::uint32_t> parent, const ExitInputs& in) {
  FlatNode ghost = node;
  ghost.parent = parent;
  if (ghost.visual && !ghost.visual->paint_tracks.empty()) visual_mut(ghost).paint_tracks.clear();
  if (ghost.edit) {
    wipe_field(ghost, in);
  } else if (ghost.text && ghost.text->secure && ghost.text->revealed) {
    ghost.text.make_mut().mask_secure();
    lay_out_again(ghost, in);
  }
  refresh_live_text(ghost, in);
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
