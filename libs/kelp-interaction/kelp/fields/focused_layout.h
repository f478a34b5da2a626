#pragma once
// The focused field's text laid out as the field shows it now, for moving
// the caret by visual lines. The committed layout serves while the field's
// display text is the one it was committed with; after an edit that no
// commit has shown yet, the text is laid out afresh at the field's width.

#include <optional>

#include "base/rc.h"
#include "kelp/el/edit_state.h"
#include "kelp/text/para.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::elements {

// None without a focused field that has a text record and a layout, or when
// the window has no text context.
std::optional<base::Rc<text::ParaLayout>> focused_text_layout(const window_state::WindowState& rt,
                                                                const el::EditState& state);

}  // namespace kelp::elements
