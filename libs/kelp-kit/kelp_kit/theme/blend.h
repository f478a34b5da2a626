#pragma once
// Translucent colours for the window's blending: where the window blends in
// linear light (the thread's sRGB-blend flag clear), a translucent colour is
// re-expressed with the alpha that reproduces the sRGB-space blend over its
// backdrop; where it blends sRGB values the colour is used as given.

#include "kelp_kit/theme/kit_theme.h"

namespace kelp_kit {

// `c` re-expressed over `backdrop` unless the thread's flag is set.
Color blend_over(const Color& c, const Color& backdrop);
// The same, and only for a theme that names the surface its controls sit on.
Color blend_over(const KitTheme& theme, const Color& c, const Color& backdrop);

// Source-over of `over` onto `under`: in the sRGB encoding when the thread's
// flag is set, in linear light when it is clear; transparent black when the
// result has no alpha.
Color composite_over(const Color& over, const Color& under);

// The press colour the runtime paints over the hover colour: the press
// overlay's colour with its alpha taken relative to the hover alpha, so that
// press over hover shows the press overlay's alpha.
Color press_over_hover(const Color& hover, const Color& press);

}  // namespace kelp_kit
