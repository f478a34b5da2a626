#include "kelp/fields/focused_layout.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/node_text.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/wipe.h"
#include "kelp/window_state/window_state.h"

namespace kelp::elements {
namespace {

const commit::FlatNode* focused_field_node(const window_state::WindowState& rt) {
  if (!rt.focused_key) return nullptr;
  for (const commit::FlatNode& n : rt.nodes) {
    if (n.edit && n.text && n.text_layout && n.key_path == *rt.focused_key) return &n;
  }
  return nullptr;
}

}  // namespace

std::optional<base::Rc<text::ParaLayout>> focused_text_layout(const window_state::WindowState& rt,
                                                                const el::EditState& state) {
  const commit::FlatNode* n = focused_field_node(rt);
  if (n == nullptr) return std::nullopt;
  // Without a pre-edit or a mask the field shows its text as it is: compared where it
  // lies rather than copied first, since a long field's text is a megabyte.
  if (!state.composition && !state.hidden() && state.text == n->text->text) return n->text_layout;
  el::DisplayText shown = state.display_text();
  if (shown.text == n->text->text) {
    el::wipe(shown.text);
    return n->text_layout;
  }
  if (!rt.text_cx) {
    el::wipe(shown.text);
    return std::nullopt;
  }
  el::TextBody body = *n->text;
  body.replace_text(std::move(shown.text));
  el::sync_field_decorations(body, state);
  el::sync_field_display(body, *n->edit, state);
  const float width = n->rect.x1 - n->rect.x0 - n->insets.left - n->insets.right;
  return commit::text_layout::layout_body(*rt.text_cx, body, width, rt.scale).layout;
}

}  // namespace kelp::elements
