/*
 * Builds the fixed colours of both appearances, as plain white or black with an alpha or from
 * OKLCH values at one shared hue.
 */
#include "kelp_kit/theme/palette.h"

namespace kelp_kit {

Color white(float alpha) { return {1, 1, 1, alpha}; }
Color black(float alpha) { return {0, 0, 0, alpha}; }
Color with_alpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

// The position in each list is the entry's meaning: the indices in `palette` select from both, so
// an entry must be added or moved in the two lists and the index constants together.
std::array<Color, 16> theme_colors(bool dark) {
  constexpr float h = 265;
  if (dark) {
    // Entry 9 has zero chroma, which makes its hue of 0 irrelevant and the colour a neutral grey.
    return {oklch(0.185f, 0.004f, h), oklch(0.232f, 0.005f, h), white(0.05f),  oklch(0.955f, 0.003f, h),
            oklch(0.72f, 0.008f, h),  white(0.055f),            white(0.05f),  white(0.085f),
            oklch(0.52f, 0.006f, h),  oklch(0.985f, 0, 0),      white(0.016f), white(0.03f),
            black(0.42f),             black(0.28f),             black(0.3f),   black(0.3f)};
  }
  return {oklch(0.958f, 0.004f, h),       white(),
          black(0.1f),                    oklch(0.225f, 0.006f, h),
          oklch(0.5f, 0.01f, h),          black(0.13f),
          oklch(0.2f, 0.01f, h, 0.13f),   oklch(0.2f, 0.01f, h, 0.24f),
          oklch(0.40f, 0.006f, h),        white(),
          oklch(0.2f, 0.01f, h, 0.07f),   oklch(0.2f, 0.01f, h, 0.12f),
          oklch(0.2f, 0.02f, h, 0.16f),   oklch(0.2f, 0.02f, h, 0.07f),
          oklch(0.2f, 0.02f, h, 0.2f),    oklch(0.2f, 0.02f, h, 0.3f)};
}

}  // namespace kelp_kit
