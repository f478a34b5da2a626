#pragma once
// The fixed palette of the base themes: sixteen colours per appearance,
// entries P0 (background) to P15 (thumb shadow), and plain white and black.

#include <array>

#include "kelp_kit/theme/kit_theme.h"

namespace kelp_kit {

namespace palette {
// Indices of the entries the base theme's shadow lists and colours name.
inline constexpr std::size_t background = 0, surface = 1, hairline = 2, text = 3, muted_text = 4, outline = 5,
                             fill = 6, strong_fill = 7, track = 8, thumb = 9, hover = 10, press = 11, shadow = 12,
                             soft_shadow = 13, thin_shadow = 14, thumb_shadow = 15;
}  // namespace palette

Color white(float alpha = 1.0f);
Color black(float alpha = 1.0f);
// `c` with another alpha.
Color with_alpha(Color c, float alpha);

}  // namespace kelp_kit
