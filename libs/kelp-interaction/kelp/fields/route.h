#pragma once
// Text-field routing: a key press or a paste that reaches the focused text
// field is applied to the application's edit state through the field's
// binding, then the runtime does the rest: the change and submit handlers,
// the default button, leaving the field, the clipboard write, the text-edit
// mark and the trace line. Both return true when the focused element is a
// bound text field (whether or not anything changed), false when nothing was
// touched.

#include <optional>
#include <cstddef>
#include <string>
#include <string_view>

#include "kelp/el/handlers.h"
#include "kelp/el/key.h"
#include "kelp/el/paste_request.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::focus {

struct FieldKey {
  const el::KeyEvent& event;
  bool copy = false;                      // the key is Command 'c' or 'x': copy or cut
  std::optional<std::string>* rich_copy = nullptr;  // receives the selection as HTML for a rich copy
};

bool key_to_field(window_state::WindowState& rt, const FieldKey& key, runtime::Tx& tx);

// `handler`: the field's own paste handler, when the dispatch found one; true from it takes the paste over.
bool text_to_field(window_state::WindowState& rt, const el::PasteRequest& paste, const el::PasteHandler* handler,
                   runtime::Tx& tx);

// An input-method pre-edit or commit for the focused field, delivered like a
// key: the field's change handler runs when the text changed.
bool ime_to_field(window_state::WindowState& rt, const input::ImeEvent& event, runtime::Tx& tx);

// Selects [start, end] of the focused field's text and replaces it with
// `text`, as an edit of the field (change handler, text-edit mark).
bool replace_in_field(window_state::WindowState& rt, std::size_t start, std::size_t end, std::string_view text,
                      runtime::Tx& tx);

}  // namespace kelp::focus
