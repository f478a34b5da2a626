#pragma once
// How well a user tells drawn things apart: the relative luminance of the pixels of a
// frame read back, the contrast ratio of two luminances, and the least contrast across
// the straight edges of a drawn box.

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels::testing {

// The relative luminance of the sRGB pixel at (x, y).
double pixel_luminance(const RgbaImage& frame, int x, int y);

// (lighter + 0.05) / (darker + 0.05).
double contrast_ratio(double a, double b);

// A box in device pixels: [x0, x1) × [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The whole device pixels inside a box laid out in points from (x0, y0) to (x1, y1).
PixelBox whole_pixels(float x0, float y0, float x1, float y1, float scale);

// The least contrast between the outermost pixel rows inside the box and the rows two
// pixels outside it (past any edge smoothing), along its top and bottom edges less
// `corner` pixels at each end, where a rounded box curves away.
double edge_contrast(const RgbaImage& frame, const PixelBox& box, int corner);

}  // namespace kelp::pixels::testing
