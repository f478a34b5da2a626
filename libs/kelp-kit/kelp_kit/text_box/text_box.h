#pragma once
// The kit's editable text fields: a single-line field (a frame with an
// optional leading icon, the text with its placeholder, an optional caller
// element and an optional Copy or Clear button) and a multi-line one whose
// height follows a line count or its content. The caller owns the edit
// state, passes a copy every frame, and hears of edits, keys and button
// presses only through the handlers its modifiers attach.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "kelp/el/edit_state.h"
#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

using EditState = kelp::el::EditState;

// The line counts a multi-line field grows between with its content.
struct TextAreaRows {
  std::uint32_t min = 1, max = 1;
};

struct TextArea {
  std::optional<TextAreaRows> rows;
  EditState edit;
  std::string placeholder;
  Modifiers always_modifiers;
  Modifiers modifiers;
  std::optional<std::string> label;
  std::optional<float> width;
  std::optional<float> max_height;
  std::uint32_t lines = 1;  // shown without `rows`
  bool invalid = false;
  ControlState state = ControlState::Normal;
};

struct TextBox {
  std::optional<El> trailing;  // after the text, in a group keyed "trailing"
  EditState edit;
  std::optional<TextStyle> style;  // absent: the theme's `body_tight`
  std::string placeholder;
  Modifiers always_modifiers;  // on the text element, in every state
  Modifiers modifiers;         // on the text element, unless disabled
  Modifiers action_modifiers;  // on the Copy or Clear button, unless disabled
  std::optional<std::string> label;  // absent or empty: the placeholder
  std::optional<std::string> active_descendant;
  std::optional<float> min_height;
  std::optional<float> width;  // absent: the whole width
  const KitIcon* leading_icon = nullptr;
  float icon_size = 16;
  bool large = false;      // at least 32 high instead of 28
  bool bare = false;       // no fill, corners, shadow or ring
  bool copyable = false;   // a Copy button, never for a secure state
  bool clearable = false;  // a Clear button, over Copy
  bool invalid = false;
  ControlState state = ControlState::Normal;

  static El view(TextBox config, const KitTheme& theme);
  // The multi-line field.
  static El view_plain(TextArea config, const KitTheme& theme);
};

}  // namespace kelp_kit
