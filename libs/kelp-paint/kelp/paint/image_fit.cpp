/*
 * Places an image in a box and gives the normalised part of the image that shows there.
 * image_alignment packs a word that image_fit unpacks again, and image_snap_strength yields a
 * strength that image_fit uses to blend the exact placement with a whole-pixel one. Fill and
 * degenerate sizes leave first, then natural size, cover and contain each have their own branch.
 * Natural size and cover crop the source, while contain shows the whole image.
 */
#include "kelp/paint/image_fit.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/whole_pixel.h"

namespace kelp::paint {
namespace {

// Alignment factors 0, 0.5, 1; other bytes count as start.
float factor(std::uint32_t byte) {
  switch (byte) {
    case 1:
      return 0.5f;
    case 2:
      return 1.0f;
    default:
      return 0.0f;
  }
}

// The shown source interval [lo, hi] of a fraction q of the image.
void source_span(float q, std::uint32_t align, float a, float& lo, float& hi) {
  // The centred span is built symmetrically around 0.5, so q = 0.5 gives 0.25 to 0.75. The other
  // factors place lo first and add q.
  if (align == 1) {
    lo = (1.0f - q) * 0.5f;
    hi = (1.0f + q) * 0.5f;
  } else {
    lo = (1.0f - q) * a;
    hi = lo + q;
  }
}

// NaN-aware: a NaN second ratio gives the first.
float max_ratio(float a, float b) { return std::isnan(b) ? a : std::max(a, b); }
float min_ratio(float a, float b) { return std::isnan(b) ? a : std::min(a, b); }

}  // namespace

std::uint32_t image_alignment(bool natural, ImageAlign horizontal, ImageAlign vertical) {
  return (natural ? 1u : 0u) | (static_cast<std::uint32_t>(horizontal) << 8) |
         (static_cast<std::uint32_t>(vertical) << 16);
}

FittedImage image_fit(ImageFit fit, std::uint32_t alignment, const Box& box, std::uint32_t image_width,
                      std::uint32_t image_height, float snap_strength) {
  const float x = box.x, y = box.y, bw = box.width, bh = box.height;
  const float iw = static_cast<float>(image_width), ih = static_cast<float>(image_height);
  // The negated comparisons also catch a NaN box size, and the zero checks keep the divisions
  // below from dividing by zero.
  if (fit == ImageFit::fill || image_width == 0 || image_height == 0 || !(bw > 0.0f) || !(bh > 0.0f)) {
    return {x, y, bw, bh, 0, 0, 1, 1};
  }
  // A box with a fractional width or height turns snapping off, whatever strength is asked for.
  const float f = near_whole(bw) && near_whole(bh) ? std::clamp(snap_strength, 0.0f, 1.0f) : 0.0f;
  const std::uint32_t hx = (alignment >> 8) & 0xFF, hy = (alignment >> 16) & 0xFF;
  const float ax = factor(hx), ay = factor(hy);
  FittedImage out;
  if (alignment & 1u) {
    // The drawn size stops at the box and the excess is cropped: 400 pixels in a box of 100 show a
    // quarter, from 0.375 to 0.625 when centred.
    const float dw = std::isnan(bw) ? iw : std::min(iw, bw);
    const float dh = std::isnan(bh) ? ih : std::min(ih, bh);
    source_span(dw / iw, hx, ax, out.u0, out.u1);
    source_span(dh / ih, hy, ay, out.v0, out.v1);
    const float ox = (bw - dw) * ax, oy = (bh - dh) * ay;
    const float px = x + ox, py = y + oy;
    // Rounding the offset before adding the origin keeps a fractional box origin as it is.
    const float qx = x + std::round(ox), qy = y + std::round(oy);
    out.x = f <= 0.0f ? px : (f >= 1.0f ? qx : px + f * (qx - px));
    out.y = f <= 0.0f ? py : (f >= 1.0f ? qy : py + f * (qy - py));
    out.width = dw;
    out.height = dh;
    return out;
  }
  if (fit != ImageFit::contain) {
    // The larger ratio covers both axes. A 100 × 50 image in a 200 × 200 box has ratios 2 and 4,
    // so m is 4 and 200 / 400 = half of its width shows.
    const float m = max_ratio(bw / iw, bh / ih);
    source_span(bw / (iw * m), hx, ax, out.u0, out.u1);
    source_span(bh / (m * ih), hy, ay, out.v0, out.v1);
    out.x = x;
    out.y = y;
    out.width = bw;
    out.height = bh;
    return out;
  }
  const float m = min_ratio(bw / iw, bh / ih);
  // The drawn size's lower bound of one pixel wins over a box narrower than a pixel.
  const float dw = std::max(std::min(m * iw, bw), 1.0f);
  const float dh = std::max(std::min(m * ih, bh), 1.0f);
  const float px = x + (bw - dw) * ax, py = y + (bh - dh) * ay;
  if (f <= 0.0f) return {px, py, dw, dh, 0, 0, 1, 1};
  // The size is rounded before the offset, which then follows from the rounded size: 66.67 becomes
  // 67, and (100 - 67) × 0.5 = 16.5 becomes 17.
  const float sw = std::min(bw, std::max(1.0f, std::round(m * iw)));
  const float sh = std::min(bh, std::max(1.0f, std::round(m * ih)));
  const float qx = x + std::round((bw - sw) * ax), qy = y + std::round((bh - sh) * ay);
  if (f >= 1.0f) return {qx, qy, sw, sh, 0, 0, 1, 1};
  return {px + f * (qx - px), py + f * (qy - py), dw + f * (sw - dw), dh + f * (sh - dh), 0, 0, 1, 1};
}

float image_snap_strength(bool box_scaled, float scale) {
  if (box_scaled) return 0.0f;
  // At scale 1.01 this gives 1 - 0.32 = 0.68.
  return std::clamp(1.0f - 32.0f * std::fabs(scale - 1.0f), 0.0f, 1.0f);
}

}  // namespace kelp::paint
