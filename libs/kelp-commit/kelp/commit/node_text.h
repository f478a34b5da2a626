#pragma once
// What the flatten does to the text of a text element before layout.

#include <cstdint>
#include <optional>

#include "kelp/el/edit_field.h"
#include "kelp/el/paint.h"
#include "kelp/el/rc.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::node_text {

using el::Rc;

// The layout store's view of a text: a key that changes whenever the text's
// measured size can change (0 for a secure text, which is measured afresh
// every commit; filled by `remember_layout_key` for the others), and the
// secure flag.
struct Prepared {
  bool has_key = false;
  std::uint64_t key = 0;
  bool secure = false;
};

// Prepares the body of a text node for layout (`el::text_spec::prepare_for_commit`:
// secure records stripped and masked, the live-text rule, span splitting and case
// transforms), in a copy of its own when that changes it; the edit copy of a hidden
// field is reduced to its mask.
Prepared prepare_node(Rc<el::TextBody>& body, Rc<el::EditField>& edit);

// Gives a body that is not secure its layout-cache key at the window's
// `scale`, unless it holds one for that scale already, so that the layout
// phase finds the text's cached layout without hashing the text again, and
// fills `prepared`'s measure key from it: the text is hashed once a commit,
// or not at all for a body that kept its key. Runs after every change the
// flatten makes to the body.
void remember_layout_key(const Rc<el::TextBody>& body, float scale, Prepared& prepared);

// The window's default foreground colour for texts, edit fields and icons
// that set none themselves; an icon's tint is written into a copy of a shared
// paint record. `props` is none or empty for a node whose paint is shared with
// the node it takes over, or at its defaults: it holds no icon of its own to tint.
void apply_window_color(Rc<el::TextBody>& body, Rc<el::EditField>& edit, Rc<el::PaintProps>* props,
                        const std::optional<el::Color>& foreground);

}  // namespace kelp::commit::node_text
