#pragma once
// The kit's gallery: every control of the kit in every state it has, laid out
// in a fixed grid of whole-point sizes so that one look can be compared with
// another, and the window drawn at any device scale lands on whole pixels.
// Controls keep no state, so each state is shown by building the control with
// the configuration of that state.

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

// The gallery's size, points.
inline constexpr float GALLERY_WIDTH = 1024;
inline constexpr float GALLERY_HEIGHT = 1040;

// The whole gallery in `theme`, on the theme's background.
El gallery_view(const KitTheme& theme);

}  // namespace kelp_kit
