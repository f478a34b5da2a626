#pragma once
// The gallery's sections, one per control or family of controls; each shows
// the control in all of its states and looks.

#include "kelp_kit/controls/shared.h"

namespace kelp_kit::gallery {

El push_button_section(const KitTheme& theme);  // the ten kinds in the five states
El icon_button_section(const KitTheme& theme);  // the five kinds in the five states and selected
El button_size_section(const KitTheme& theme);  // the size scales, a leading icon, selected toggles
El checkbox_section(const KitTheme& theme);
El switch_section(const KitTheme& theme);
El radio_section(const KitTheme& theme);
El key_hint_section(const KitTheme& theme);
El progress_section(const KitTheme& theme);
El loader_section(const KitTheme& theme);  // the spinner and the radar
El rolling_section(const KitTheme& theme);
El chip_section(const KitTheme& theme);
El text_box_section(const KitTheme& theme);
El combobox_section(const KitTheme& theme);  // with the closed menu button
El menu_section(const KitTheme& theme);      // an open menu's panel, drawn in place
El scroll_bar_section(const KitTheme& theme);
El status_card_section(const KitTheme& theme);
El dialog_section(const KitTheme& theme);  // an open dialog inside its own frame

}  // namespace kelp_kit::gallery
