#pragma once
// What the single-line and the multi-line field share: the editable text
// element with its colours, label and modifiers, and the frame's fill and
// state decoration.

#include <optional>
#include <string>

#include "kelp_kit/text_box/text_box.h"

namespace kelp_kit {

struct FieldText {
  const EditState& edit;
  const TextStyle& style;
  const std::string& placeholder;
  const std::optional<std::string>& label;
  Color text_color;  // also the placeholder's when it turns red
  Color placeholder_color;
  ControlState state;
};

// The text and placeholder colours: red for an invalid value when `red`
// allows it and the field is live.
struct FieldColors {
  Color text, placeholder;
};
FieldColors field_colors(const KitTheme& theme, bool invalid, bool red, ControlState state);

// The text input keyed "input" over a copy of the edit state, with its
// placeholder, colours and label; modifiers are the caller's to apply.
El field_text(const FieldText& text, const KitTheme& theme);

// The caller's modifiers: the first list always, the second unless disabled.
El field_modifiers(El el, Modifiers always, Modifiers modifiers, ControlState state);

struct FieldFrame {
  bool invalid = false;
  bool focused = false;  // the edit state says its field holds the focus
  ControlState state = ControlState::Normal;
};

// The frame's corners, change spring, fill, ring or shadows and live hover.
El field_frame_look(El el, const FieldFrame& frame, const KitTheme& theme);

}  // namespace kelp_kit
