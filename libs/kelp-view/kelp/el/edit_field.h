#pragma once
// The owned edit record of a text input: its own copy of the application's
// edit state and the settings that decide how it is displayed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/text_body.h"

namespace kelp::el {

// Yields the application's edit state that a text input edits.
using EditBinding = SharedFn<EditState&(HS)>;
// A key offered to the field first; true: the key was consumed.
using EditKeyFilter = SharedFn<bool(HS, const KeyEvent&, Tx&)>;

// The state-bound callables of a text input, in order: two that take part in
// building decoration runs, the four text-input bindings (the keyboard and
// pointer dispatch call them), a seventh slot.
struct FieldCallbacks {
  TxHandler decoration_first;
  TxHandler decoration_second;
  EditBinding binding;
  TxHandler on_change;  // after an edit that changed the text
  EditKeyFilter key_filter;
  TxHandler on_submit;  // an edit asked to submit the field
  TxHandler seventh;
  PasteHandler on_paste;  // the field takes pastes itself
};

struct EditField {
  EditState state;
  std::string placeholder;
  std::vector<TextSpan> spans;  // styled ranges over the field's text
  FieldPaint field_paint;
  Color placeholder_color{1, 1, 1, 0.4f};
  Color text_color{1, 1, 1, 1};
  Color third_color{1, 1, 1, 0.2f};
  FieldCallbacks field_callbacks;
  std::uint8_t scrolled = 0;  // the field sits in a line-sized scroll area
  std::uint8_t single_line = 0;
  std::uint8_t placeholder_color_set = 0;
  std::uint8_t text_color_set = 0;
  std::uint8_t option = 0;  // read by the keyboard dispatch
  std::uint8_t rich = 0;    // keeps styled text: pastes may carry HTML
  // The field's reveal setting, copied into the edit state's `revealed` when
  // input is routed to it; absent leaves the state's own.
  std::optional<bool> reveal;
  bool animate = true;      // an edit's commit animates; clear: it applies at once
  bool spellcheck = false;  // the field takes part in spell checking
  // A live field is edited across commits through the editor it links to;
  // the commit keeps its state when its element leaves a virtual window.
  bool live = false;
  std::shared_ptr<const void> editor;
  // The field takes the focus when it arrives in the tree.
  bool focus_on_appear = false;
  // Shared by every copy of this field across commits and compared by address:
  // a field that leaves and comes back is recognised by it.
  std::shared_ptr<const void> identity;
};

// A field's text record brought in line with an edit state: its mark
// decorations, then the spans, edit ranges, block lines and links of the
// display text. The record's text must already be the state's display text.
void sync_field_decorations(TextBody& body, const EditState& state);
void sync_field_display(TextBody& body, const EditField& field, const EditState& state);

}  // namespace kelp::el
