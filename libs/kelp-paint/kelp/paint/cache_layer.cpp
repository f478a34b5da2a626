/*
 * Finishes a cached layer at the tail of the instance stream, choosing between reusing stored
 * bounds, removing an empty layer, closing an oversized one as an ordinary scope, and recording a
 * fresh entry. For a painted layer, one walk over the instances after the opening record yields
 * both a content key and pixel bounds. That key is compared with the one in retained_layers, and a
 * match lets the instances be cut from the stream. The walk must therefore come before the cut,
 * and the opening record is rewritten last. Tags are kept level with the stream as it shrinks and
 * grows.
 */
#include "kelp/paint/cache_layer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "base/fatal.h"
#include "base/saturating.h"
#include "kelp/draw/effect_records.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;

// Order matters: each word is mixed into the rotated state, so swapping two instances changes the
// key. Floats go in by bit pattern, so 0.0 and -0.0 count as different.
struct Hasher {
  std::uint64_t h = 0;
  void add(std::uint64_t word) { h = (std::rotl(h, 5) ^ word) * 0x517cc1b727220a95ULL; }
  void add_bits(float v) { add(std::bit_cast<std::uint32_t>(v)); }
  void add_bits(const Vec4& v) {
    for (const float f : {v.x, v.y, v.z, v.w}) add_bits(f);
  }
};

// Half away from zero, to a saturated signed 64-bit word (NaN as 0).
std::uint64_t rounded(double v) {
  return static_cast<std::uint64_t>(base::saturate_cast<std::int64_t>(std::round(v)));
}

// Sigma is held to 0..64, so the pad is at most 192; sigma 2.5 gives 7.5, rounded up to 8.
float blur_pad(float sigma) { return std::ceil(3.0f * std::min(std::max(sigma, 0.0f), 64.0f)); }

// A 2 x 3 affine map: rotations of nested turned scopes.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  std::array<float, 2> apply(float x, float y) const { return {a * x + b * y + tx, c * x + d * y + ty}; }
  // The order is not interchangeable: this map is applied first, then outer.
  Affine then(const Affine& outer) const {  // outer ∘ this
    return {outer.a * a + outer.b * c, outer.a * b + outer.b * d, outer.c * a + outer.d * c, outer.c * b + outer.d * d,
            outer.a * tx + outer.b * ty + outer.tx, outer.c * tx + outer.d * ty + outer.ty};
  }
};

// The translation is what keeps (cx, cy) fixed. A quarter turn about (10, 0) gives tx = 10 and ty
// = -10, which maps (10, 0) back to itself.
Affine rotation(float angle, float cx, float cy) {
  const float co = std::cos(angle), si = std::sin(angle);
  return {co, -si, si, co, cx - co * cx + si * cy, cy - si * cx - co * cy};
}

struct LayerBounds {
  float x0, y0, x1, y1;
  // The negated comparisons make a NaN edge count as empty too, so it cannot spread into the layer
  // bounds.
  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
};

// The axis-aligned box around the four mapped corners. It starts inverted, so the first corner
// replaces every edge.
LayerBounds bound(const Affine& m, const LayerBounds& b) {
  constexpr float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();
  LayerBounds out{hi, hi, lo, lo};
  for (const auto& [x, y] : {std::array{b.x0, b.y0}, std::array{b.x1, b.y0}, std::array{b.x0, b.y1}, std::array{b.x1, b.y1}}) {
    const auto p = m.apply(x, y);
    out = {std::min(out.x0, p[0]), std::min(out.y0, p[1]), std::max(out.x1, p[0]), std::max(out.y1, p[1])};
  }
  return out;
}

LayerBounds grown(const Vec4& rect, float by) {
  return {rect.x - by, rect.y - by, rect.x + rect.z + by, rect.y + rect.w + by};
}

// The extent of one instance before its clip, in the coordinates of its own scope.
LayerBounds own_extent(const Instance& in) {
  const int kind = draw::kind_of(in);
  const float z = in.params.z;
  switch (kind) {
    case 0:
    case 4:
    case 10:
    case 11:
      return grown(in.rect, 2 * z + 1);
    case 1:
      return grown(in.rect, 3 * z + 1);
    case 12:
      return grown(in.rect, z + 1);
    case 2:
      if (in.params.x != 0) {
        return bound(rotation(in.params.x, in.rect.x + in.rect.z / 2, in.rect.y + in.rect.w / 2), grown(in.rect, 0));
      }
      return grown(in.rect, 0);
    case 8: {
      const LayerBounds b = grown(in.rect, blur_pad(z) + 1);
      return in.border.y != 0 ? bound(rotation(in.border.y, in.border.z, in.border.w), b) : b;
    }
    default:
      return grown(in.rect, 1);
  }
}

// Positions are taken relative to the layer origin in steps of 1/64, so moving a layer together
// with its rects keeps these words. With x = 110.25 and origin 100 the word is 656, and it is 656
// again at 130.25 with origin 120.
void hash_instance(Hasher& h, const Instance& in, float ox, float oy) {
  h.add(rounded((static_cast<double>(in.rect.x) - ox) * 64));
  h.add(rounded((static_cast<double>(in.rect.y) - oy) * 64));
  h.add(rounded(static_cast<double>(in.rect.z) * 64));
  h.add(rounded(static_cast<double>(in.rect.w) * 64));
  h.add_bits(in.radii);
  h.add_bits(in.fill);
  h.add_bits(in.border);
  h.add_bits(in.params);
  h.add_bits(in.uv);
  const float clip[4] = {in.clip.x, in.clip.y, in.clip.z, in.clip.w};
  for (int i = 0; i < 4; ++i) {
    const float o = i % 2 == 0 ? ox : oy;
    // Clip edges of 1e6 or more are hashed as they are; subtracting the origin would make a fixed,
    // far-off edge change whenever the layer moves.
    if (std::fabs(clip[i]) < 1e6f) {
      h.add(rounded((static_cast<double>(clip[i]) - o) * 64));
    } else {
      h.add_bits(clip[i]);
    }
  }
  for (const std::uint32_t w : {in.fade.x, in.fade.y, in.fade.z, in.fade.w}) h.add(w);
}

void drop_entries(CacheLayerState& state, std::uint64_t key) {
  state.table.erase(key);
  state.retained_layers.erase(key);
}

}  // namespace

LayerContents layer_contents(const CacheLayerState& state, const CachedLayerRequest& request, std::size_t opening_index) {
  const auto& instances = state.list.instances;
  const Instance& opening = instances[opening_index];
  const float sigma = opening.params.z;
  Hasher h;
  h.add(request.cache_key);
  // Of the opening record only sigma is hashed, since closing rewrites its rect, radii, uv and
  // params.w.
  h.add_bits(sigma);
  h.add(2ULL * state.text_rendering + (state.srgb_text ? 1 : 0));
  h.add_bits(request.paint_scale);
  h.add_bits(request.size[0]);
  h.add_bits(request.size[1]);
  // The leading 1 or 0 keeps a decoration key of 0 distinct from having none.
  if (request.decoration_key) {
    h.add(1);
    h.add(*request.decoration_key);
  } else {
    h.add(0);
  }
  if (request.pictures != 0) h.add(request.pictures);
  const float ox = request.origin[0], oy = request.origin[1];
  LayerBounds all{ox, oy, ox + request.size[0], oy + request.size[1]};
  std::vector<Affine> turns;  // composed transform of each open nested scope
  for (std::size_t i = opening_index + 1; i < instances.size(); ++i) {
    const Instance& in = instances[i];
    hash_instance(h, in, ox, oy);
    const int kind = draw::kind_of(in);
    if (kind == 9) {
      if (!turns.empty()) turns.pop_back();
      continue;
    }
    const Affine outer = turns.empty() ? Affine{} : turns.back();
    LayerBounds e = own_extent(in);
    // The clip is applied before the turn because it lies in the same scope's coordinates as the
    // extent. An instance clipped away entirely adds nothing to the bounds but has already been
    // hashed.
    e = {std::max(e.x0, in.clip.x), std::max(e.y0, in.clip.y), std::min(e.x1, in.clip.z), std::min(e.y1, in.clip.w)};
    if (!e.empty()) {
      if (!turns.empty()) e = bound(outer, e);
      all = {std::min(all.x0, e.x0), std::min(all.y0, e.y0), std::max(all.x1, e.x1), std::max(all.y1, e.y1)};
    }
    // Pushed after the scope's own extent is measured, as that extent lies in the outer scope.
    // Unturned scopes push as well, so each kind 9 pops the matching one.
    if (kind == 8) {
      const Affine own = in.border.y != 0 ? rotation(in.border.y, in.border.z, in.border.w) : Affine{};
      turns.push_back(own.then(outer));
    }
  }
  // Zero is replaced because a content key is promised never to be 0.
  const std::uint64_t key = h.h == 0 ? 1 : h.h;
  const float pad = blur_pad(sigma);
  // Edges are rounded outward after padding: with sigma 2 the pad is 6, so 10.3 to 50.2 becomes 4
  // to 57, a width of 53.
  const float x0 = std::floor(all.x0 - pad), y0 = std::floor(all.y0 - pad);
  const float x1 = std::ceil(all.x1 + pad), y1 = std::ceil(all.y1 + pad);
  return {key, {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)}};
}

std::size_t close_cached_layer(CacheLayerState& state, std::uint64_t opening_index, const Vec4& rect,
                               std::uint64_t cache_key, std::uint64_t content_key) {
  auto& instances = state.list.instances;
  if (opening_index >= instances.size()) base::fatal("cached layer opening outside the stream");
  Instance& opening = instances[opening_index];
  opening.rect = rect;
  opening.radii = draw::key_quarters(cache_key);
  opening.uv = draw::key_quarters(content_key);
  opening.params.w = 1;
  // Appending may reallocate the stream, so the reference to the opening record must not be used
  // from here on.
  instances.push_back(Instance{.params = {0, static_cast<float>(draw::InstanceKind::ScopeEnd), 0, 0}});
  if (state.keep_tags) {
    auto& tags = state.instance_tags();
    const std::uint32_t word = opening_index < tags.size() ? tags[opening_index] : 0;
    // Resizing works both ways: added entries take the opening's tag, and tags left over from
    // dropped instances are cut off.
    tags.resize(instances.size(), word);
  }
  return instances.size();
}

void cache_layer(CacheLayerState& state, const CachedLayerRequest& request, std::uint64_t opening_index,
                 std::uint64_t surfaces_at_open, std::uint64_t& painted_work) {
  auto& list = state.list;
  if (opening_index >= list.instances.size()) base::fatal("cached layer opening outside the stream");
  const bool surfaces_added = list.surfaces.size() > surfaces_at_open;
  if (request.elided) {
    const auto found = state.table.find(request.cache_key);
    if (found == state.table.end()) base::fatal("elided cache entry");
    CachedLayerEntry& entry = found->second;
    entry.last_scale_change = request.last_scale_change;
    entry.last_scale = request.last_scale;
    // Nearly equal scales count as exactly 1, and the divisor never falls below 1e-4. Stored edges
    // scale about the origin: painted at 1 and shown at 1.5 with origin 10, edges -4 and 104
    // become 4 and 166.
    const float s = std::fabs(request.current_scale - entry.paint_scale) <= 1e-4f
                        ? 1.0f
                        : request.current_scale / std::max(entry.paint_scale, 1e-4f);
    const float x0 = std::floor(entry.rect[0] * s + request.origin[0]);
    const float y0 = std::floor(entry.rect[1] * s + request.origin[1]);
    const float x1 = std::ceil(entry.rect[2] * s + request.origin[0]);
    const float y1 = std::ceil(entry.rect[3] * s + request.origin[1]);
    close_cached_layer(state, opening_index, {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)},
                       request.cache_key, entry.content_key);
    // The counter still advances by the elided work, so a difference taken across this layer, like
    // the one stored below, includes it.
    painted_work += request.elided_work;
    return;
  }
  // Only the opening record is left and no surface was added, so the record goes and both maps
  // forget the key.
  if (list.instances.size() == opening_index + 1 && !surfaces_added) {
    list.instances.pop_back();
    auto& tags = state.instance_tags();
    if (tags.size() > list.instances.size()) tags.resize(list.instances.size());
    drop_entries(state, request.cache_key);
    return;
  }
  const LayerContents contents = layer_contents(state, request, opening_index);
  const Vec4& b = contents.bounds;
  // A side of exactly 4096 is still cached. Beyond that both entries go, so no later lookup finds
  // bounds or a key for this layer.
  if (b.z > LARGEST_CACHED_SIDE || b.w > LARGEST_CACHED_SIDE) {
    drop_entries(state, request.cache_key);
    draw::end_layer_scope(list.instances, list.surfaces, state.instance_tags(), opening_index, surfaces_at_open);
    return;
  }
  const auto retained = state.retained_layers.find(request.cache_key);
  const bool unchanged = retained != state.retained_layers.end() && retained->second == contents.content_key;
  // Written even when the contents are unchanged, which refreshes the scales and generations. The
  // rect is stored as edges relative to the origin, the form the elided branch reads back.
  state.table[request.cache_key] = CachedLayerEntry{
      .content_key = contents.content_key,
      .last_scale_change = request.last_scale_change,
      .rect = {b.x - request.origin[0], b.y - request.origin[1], b.x + b.z - request.origin[0],
               b.y + b.w - request.origin[1]},
      .painted_work = painted_work - request.painted_work_at_open,
      .commit_generation = state.commit_counter,
      .content_generation = request.content_generation,
      .paint_scale = request.paint_scale,
      .last_scale = request.last_scale,
      .device_scale = request.device_scale,
      .stale = false,
  };
  // Cuts everything after the opening record. If surfaces were added since the opening, the
  // instances stay even though the key matches.
  if (unchanged && !surfaces_added) list.instances.resize(opening_index + 1);
  close_cached_layer(state, opening_index, b, request.cache_key, contents.content_key);
}

}  // namespace kelp::paint
