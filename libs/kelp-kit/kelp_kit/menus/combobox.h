#pragma once
// The closed face of a drop-down chooser: the chosen value (or a
// placeholder) and a chevron, pointing up while the list is open. The list
// itself is a kit menu that a menu button places next to this face.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/controls/shared.h"
#include "kelp_kit/menus/popover.h"

namespace kelp_kit {

// One choice of the list: an optional identity and its label.
struct ComboboxChoice {
  std::optional<std::string> id;
  std::string label;
};

struct Combobox {
  std::string key;                      // the face is keyed `key` + "-trigger"
  std::string placeholder;              // shown fainter without a value; the fallback label
  std::optional<std::string> selected;  // the value as shown, and the accessible value
  std::optional<std::string> label;     // the accessible label
  std::optional<ElementModifier> modifier;  // dropped unapplied while disabled
  float width = 0;                      // of the field look, points
  bool open = false;
  bool invalid = false;
  bool field = false;  // the field look (fixed width, 28 high) instead of the compact one
  ControlState state = ControlState::Normal;
  // Not drawn by the face: the list for the menu the caller builds, and where that menu sits.
  std::vector<ComboboxChoice> choices;
  Placement placement = Placement::BelowEnd;

  static El view(Combobox config, const KitTheme& theme);
};

}  // namespace kelp_kit
