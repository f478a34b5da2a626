/*
 * Appends one-pixel-wide rect instances for a range of columns: each column number divided by the
 * step picks a wave entry, which the step then scales to the column's top.
 */
#include "kelp/paint/zigzag.h"

#include <array>
#include <cmath>
#include <limits>

namespace kelp::paint {
namespace {

constexpr std::array<float, 6> wave = {0, 1, 2, 2, 1, 0};

// floor(i / step) as an unsigned count: negative gives 0, beyond the range the largest.
std::uint64_t wave_index(std::uint32_t i, float step) {
  const float k = std::floor(static_cast<float>(i) / step);
  // Negated so that NaN, as from 0 / 0, also gives 0.
  if (!(k > 0.0f)) return 0;
  // Converting a float of 2^64 or more would be undefined.
  if (k >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(k);
}

}  // namespace

void zigzag_columns(std::vector<draw::Instance>& out, const ZigzagStrip& s, std::uint32_t first,
                    std::uint32_t end) {
  if (end <= first) return;
  const draw::UVec4 fade = s.clip.fade();
  for (std::uint32_t i = first; i < end; ++i) {
    const float t = wave[wave_index(i, s.step) % wave.size()];
    draw::Instance in;
    in.rect = {s.x0 + static_cast<float>(i), std::round(s.step * t + s.y0), 1, s.height};
    in.fill = s.color;
    in.params = {0, 0, 0, 1};
    in.clip = s.clip.clip;
    in.fade = fade;
    out.push_back(in);
  }
}

}  // namespace kelp::paint
