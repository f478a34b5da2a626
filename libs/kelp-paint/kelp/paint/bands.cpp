/*
 * Splits a large instance into four copies that tile the area around an inner window without
 * overlapping, so blended pixels are not drawn twice.
 */
#include "kelp/paint/bands.h"

namespace kelp::paint::bands {
namespace {

// The window must measure at least 96 by 96 and leave room on its four sides, or a band would be
// empty or inverted. uv must be zero because band() overwrites it.
bool bandable(const draw::Instance& in, const draw::Vec4& w, float pad) {
  const float width = in.rect.z;
  const float height = in.rect.w;
  return w.z - w.x >= 96.0f && w.w - w.y >= 96.0f && in.uv == draw::Vec4{} && w.z < width + pad &&
         w.w < height + pad && w.y > -pad && w.x >= 1.0f;
}

// A band's window in the shader's encoding: low corner, then the high corner with x negated.
draw::Instance band(const draw::Instance& in, float x0, float y0, float x1, float y1) {
  draw::Instance out = in;
  out.uv = {x0, y0, -x1, y1};
  return out;
}

}  // namespace

void push_banded(std::vector<draw::Instance>& out, const draw::Instance& in, const draw::Vec4& w, float pad) {
  if (!bandable(in, w, pad)) {
    out.push_back(in);
    return;
  }
  const float width = in.rect.z;
  const float height = in.rect.w;
  out.push_back(band(in, -pad, -pad, width + pad, w.y));
  out.push_back(band(in, -pad, w.y, w.x, w.w));
  out.push_back(band(in, w.z, w.y, width + pad, w.w));
  out.push_back(band(in, -pad, w.w, width + pad, height + pad));
}

}  // namespace kelp::paint::bands
