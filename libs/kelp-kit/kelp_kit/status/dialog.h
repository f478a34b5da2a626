#pragma once
// The kit's modal dialog: a scrim over the whole window and, above it, a
// centred panel with a header (title, optional description, close button)
// and a body of the caller's elements. The caller keeps the open state; while
// the dialog is open it appends its two overlay elements, the scrim first, to
// a list the caller places above its main content.

#include <optional>
#include <string>
#include <vector>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct DialogConfig {
  std::string key;  // the stem of the dialog's element keys
  std::string title;
  std::vector<El> body;  // placed in order in the body
  // Shown under the title and used as the panel's accessible description.
  std::optional<std::string> description;
  // Given the panel, returns it with the caller's dismiss handler attached.
  std::optional<ElementModifier> dismiss;
  // Given the close button, returns it with the caller's close handler attached.
  std::optional<ElementModifier> close;
  float max_width = 480;  // points, of the panel
  bool open = false;
  // How a press outside the panel is treated, once a dismiss handler is attached.
  kelp::el::DismissFlag dismiss_flag = kelp::el::DismissFlag::OutsidePress;
  bool content_height = false;  // false: the panel is 368 points tall
};

struct Dialog {
  // Appends the scrim and then the layer holding the panel to `layers` when
  // the dialog is open; nothing when it is closed.
  static void view(DialogConfig config, const KitTheme& theme, std::vector<El>& layers);
};

}  // namespace kelp_kit
