/*
 * Works out where a node lands on screen and remembers the answer between builds. geometry_of
 * applies translation, zoom and the node's own scale to the layout box and rounds the result to
 * device pixels' fractions; snap_plain passes a box to the pixel snapper. Each has a memo indexed
 * by node position and checked by a key of its inputs, so the begin functions must size the memos
 * before any lookup. in_view tests a device box against the clip and viewport.
 */
#include "kelp/paint/build/geometry.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/fatal.h"
#include "base/whole_float.h"

namespace kelp::paint::build {

namespace {

// Rounds to the nearest multiple of 1 / g.
float on_grid(float v, float g) { return base::round_half_away(v * g) / g; }

}  // namespace

Geometry geometry_of(const GeometryInputs& in) {
  Geometry g;
  const float k = in.presence_scale * in.press_scale * in.node_scale;
  g.total_scale = k * in.zoom;
  // Compares the node's scale without the inherited zoom, which alone does not call for a new
  // origin.
  g.own_scale = std::fabs(k - 1) > 0.00001f;
  g.layer_blur = in.presence_blur * g.total_scale;
  g.blur_total = in.blur + g.layer_blur;
  g.reach = in.device_scale * g.blur_total * 3;
  const auto [tx, ty] = in.translation;
  const Vec4 r = in.scene_rect;
  g.layout_rect = {r.x + tx, r.y + ty, r.x + r.z + tx, r.y + r.w + ty};
  const float otx = in.origin[0] + tx, oty = in.origin[1] + ty;
  const auto& zo = in.zoom_origins;
  // The node's origin after the inherited zoom. When the node has its own scale this becomes the
  // fixed point: at zoom 2 about 0, an origin of 50 maps to 100, and a node scale of 0.5 turns the
  // box 40..60 into 90..110.
  g.mapped = {in.zoom * (otx - zo[0]) + zo[2], in.zoom * (oty - zo[1]) + zo[3]};
  g.zoom_origins = g.own_scale ? std::array<float, 4>{otx, oty, g.mapped[0], g.mapped[1]} : zo;
  const auto& o = g.zoom_origins;
  Vec4 p = g.layout_rect;
  // A total scale of 1 can still need the mapping, as in that example, so the origins are compared
  // too. Otherwise the box is left untouched by rounding error.
  if (std::fabs(g.total_scale - 1) > 0.00001f || o[0] != o[2] || o[1] != o[3]) {
    p = {(p.x - o[0]) * g.total_scale + o[2], (p.y - o[1]) * g.total_scale + o[3],
         (p.z - o[0]) * g.total_scale + o[2], (p.w - o[1]) * g.total_scale + o[3]};
  }
  // Steps of 1/64 device pixel, expressed per point.
  const float grid = 64 * in.device_scale;
  const float lw = on_grid(in.layout_size[0], grid), lh = on_grid(in.layout_size[1], grid);
  // A size within 1/32 device pixel of the layout size is set to it, so float error from the
  // position does not change the box's size.
  if (std::fabs(p.z - p.x - lw) * in.device_scale < 1.0f / 32) p.z = p.x + lw;
  if (std::fabs(p.w - p.y - lh) * in.device_scale < 1.0f / 32) p.w = p.y + lh;
  g.painted_rect = p;
  const float lw0 = in.layout_size[0], lh0 = in.layout_size[1];
  // Positive layout sizes keep the ratios below from dividing by zero.
  if (in.fits_travel && lw0 > 0 && lh0 > 0) {
    const float pw = p.z - p.x, ph = p.w - p.y;
    if (in.travel_unscaled) {
      // Kept at full size, the content is centred vertically and stays at the left edge.
      g.travel_fit = TravelFit{.scale = 1, .offset = {0, (ph - lh0) * 0.5f}};
    } else {
      const float across = pw / lw0, down = ph / lh0;
      // fmax passes over a not-a-number ratio.
      const float scale = std::fmax(std::fmax(across, down), 0.001f);
      g.travel_fit = TravelFit{.scale = scale, .offset = {(pw - scale * lw0) * 0.5f, (ph - scale * lh0) * 0.5f}};
    }
  }
  const auto dev = [&](float v) { return on_grid(v, grid) * in.device_scale; };
  g.device_rect = {dev(p.x), dev(p.y), dev(p.z), dev(p.w)};
  return g;
}

// Holds the bits of the inputs, so a not-a-number value matches itself and 0 differs from -0,
// which costs at most a recomputation. An input newly read by geometry_of must be added here, or
// the memo returns stale geometry.
GeometryKey geometry_key(const GeometryInputs& in) {
  const auto b = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const Vec4& r = in.scene_rect;
  return {b(r.x),
          b(r.y),
          b(r.z),
          b(r.w),
          b(in.origin[0]),
          b(in.origin[1]),
          b(in.layout_size[0]),
          b(in.layout_size[1]),
          b(in.presence_scale),
          b(in.node_scale),
          b(in.press_scale),
          b(in.presence_blur),
          b(in.device_scale),
          b(in.zoom),
          b(in.zoom_origins[0]),
          b(in.zoom_origins[1]),
          b(in.zoom_origins[2]),
          b(in.zoom_origins[3]),
          b(in.blur),
          b(in.translation[0]),
          b(in.translation[1]),
          in.fits_travel ? 1u : 0u,
          in.travel_unscaled ? 1u : 0u};
}

// Resizing keeps the entries of earlier builds, which is what lets unchanged nodes be reused.
void begin_geometry_memo(GeometryMemo& memo, std::size_t node_count) { memo.entries.resize(node_count); }

Geometry geometry_at(GeometryMemo& memo, std::size_t index, const GeometryInputs& in) {
  if (index >= memo.entries.size()) base::fatal("geometry memo position outside the node list");
  GeometryMemo::Entry& e = memo.entries[index];
  const GeometryKey key = geometry_key(in);
  // A position may hold another node than last time; that is harmless, because the geometry
  // depends on nothing outside the key.
  if (!e.known || e.key != key) {
    e.key = key;
    e.geometry = geometry_of(in);
    e.known = true;
  }
  return e.geometry;
}

bool in_view(const Vec4& d, const Vec4& clip, float reach, float vw, float vh) {
  // Two extra device pixels around the blur's reach: with a viewport 100 wide and no reach, a box
  // starting at 102 is still in view and one at 103 is not.
  const float m = reach + 2.0f;
  return nan_max(d.z, d.x) >= nan_max(clip.x, 0) - m && nan_min(clip.z, vw) + m >= d.x &&
         nan_max(d.w, d.y) >= nan_max(clip.y, 0) - m && nan_min(clip.w, vh) + m >= d.y;
}

PlainSnap snap_plain(pixel_snap::PixelSnap& state, std::uint64_t node, const Vec4& r, std::array<float, 2> shift,
                     const pixel_snap::SnapFrame& parent) {
  const pixel_snap::Snapped s =
      pixel_snap::snap_rect(state, node, {r.x, r.y, r.z, r.w}, {shift[0], shift[1]}, parent);
  return {.rect = {s.rect[0], s.rect[1], s.rect[2], s.rect[3]}, .reference = s.frame};
}

// The key holds every field of the parent's record: one added to it must be added here.
static_assert(sizeof(pixel_snap::SnapFrame) == sizeof(float) * 21, "a snapping record field outside the key");

PlainSnapKey plain_snap_key(const Vec4& r, std::array<float, 2> shift, const pixel_snap::SnapFrame& parent) {
  const auto b = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  PlainSnapKey key{b(r.x), b(r.y), b(r.z), b(r.w), b(shift[0]), b(shift[1]), parent.present ? 1u : 0u};
  // The record's five edge sets lie one after another: their bits are taken in one copy.
  static_assert(offsetof(pixel_snap::SnapFrame, ratios) - offsetof(pixel_snap::SnapFrame, quantised) ==
                4 * sizeof(pixel_snap::Edges));
  // Slots 0 to 6 are filled above, so the edge sets start at 7.
  std::memcpy(&key[7], &parent.quantised, 5 * sizeof(pixel_snap::Edges));
  return key;
}

void begin_plain_snap_memo(PlainSnapMemo& memo, std::size_t node_count) { memo.entries.resize(node_count); }

PlainSnap plain_snap_at(PlainSnapMemo& memo, std::size_t index, pixel_snap::PixelSnap& state, std::uint64_t node,
                        const Vec4& r, std::array<float, 2> shift, const pixel_snap::SnapFrame& parent) {
  // The key holds nothing of the snapper's history, so such a parent bypasses the memo and the
  // stored entry stays as it was.
  if (pixel_snap::follows_parent_history(parent)) return snap_plain(state, node, r, shift, parent);
  if (index >= memo.entries.size()) base::fatal("plain snap memo position outside the node list");
  PlainSnapMemo::Entry& e = memo.entries[index];
  const PlainSnapKey key = plain_snap_key(r, shift, parent);
  if (e.known && e.key == key) {
    // A hit skips snap_rect, so the node's history in the snapper is dropped here explicitly.
    pixel_snap::forget_history(state, node);
    return e.snap;
  }
  e.key = key;
  e.snap = snap_plain(state, node, r, shift, parent);
  e.known = true;
  return e.snap;
}

}  // namespace kelp::paint::build
