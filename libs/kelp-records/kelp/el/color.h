#pragma once
// Colours of elements: red, green and blue in linear light, straight alpha.
// The colour value itself is the motion library's, so animated and static
// colours are one type, and so are its transfer functions and OKLab
// conversions (kelp_motion/color.h); this file adds the drawing record form
// and the per-thread sRGB-blend flag that view builders read.

#include <array>
#include <cstdint>

#include "kelp_motion/value.h"

namespace kelp::el {

using Color = kelp_motion::Color;

// The colour of one drawing record: premultiplied by alpha × opacity, the
// channels sRGB-encoded first when `encode` is set.
std::array<float, 4> premultiplied_for_target(const Color& color, bool encode, float opacity);

// Eight-bit red, green, blue (sRGB-encoded) and alpha, each rounded half away
// from zero and clamped to 0..255.
std::array<std::uint8_t, 4> to_srgb8(const Color& color);

namespace color {

// The calling thread's flag: true when translucent colours may be used as
// given (the window blends sRGB-encoded values). True on every new thread.
bool& srgb_blend_flag();

// `f` with the alpha that, blended over `background` in linear light, comes
// closest to blending the sRGB-encoded values.
Color alpha_for_linear_blend(const Color& f, const Color& background);

// Sets the flag for one view build and restores the earlier value on every exit.
class BlendFlagScope {
 public:
  explicit BlendFlagScope(bool srgb_blend);
  ~BlendFlagScope();
  BlendFlagScope(const BlendFlagScope&) = delete;
  BlendFlagScope& operator=(const BlendFlagScope&) = delete;

 private:
  bool saved_;
};

}  // namespace color
}  // namespace kelp::el
