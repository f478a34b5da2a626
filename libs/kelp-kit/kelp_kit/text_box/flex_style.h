#pragma once
// Layout settings of the kit's fields and menus that have no builder of
// their own: they go through the element's complete style.

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

// Grows and shrinks from its content size (flex grow 1, shrink 1, basis
// automatic), down to no width at all.
El grow_from_content(El el);

// Centred on its parent's cross axis, whatever the parent aligns.
El align_self_center(El el);

}  // namespace kelp_kit
