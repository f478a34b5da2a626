/*
 * Moves node edges onto whole pixels while keeping motion smooth. begin_frame opens a frame,
 * snap_layer then records how far each layer has come to rest, and snap_instance uses that record,
 * by number, to blend between the moving and the snapped position. Nodes with a displacement keep
 * a memo across frames, so that their rounding correction changes gradually instead of jumping.
 * Rounding is done relative to an origin that is itself rounded, and a node can be centred in its
 * parent's snapped frame.
 */
#include "kelp/paint/pixel_snap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>

#include "base/fatal.h"
#include "base/whole_float.h"

namespace kelp::paint::pixel_snap {
namespace {

constexpr std::uint32_t expiry_frames = 120;
// Layer movement up to this, in the units of the edges, counts as standing still.
constexpr float still_movement = 1.0f / 256.0f;
constexpr float centred_insets = 1.0f / 16.0f;
// A displacement no larger than this is not divided by; the parent's ratio is used in its place.
constexpr float small_denominator = 1.0f / 64.0f;
// A remaining correction above this asks for further frames through `converging`.
constexpr float converged = 1.0f / 128.0f;
constexpr double settle_seconds = 0.1;

bool integral(float v) { return std::trunc(v) == v; }

// Edges are left, top, right, bottom: i and i + 2 belong to one axis, and i % 2 gives that axis.
Edges relative(const Edges& r, Point o) { return {r[0] - o.x, r[1] - o.y, r[2] - o.x, r[3] - o.y}; }

float max_difference(const Edges& a, const Edges& b) {
  float m = 0;
  for (int i = 0; i < 4; ++i) m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

// Full quality up to a difference of 1/16, since 1 - 1/16 = 0.9375, falling to 0 at a whole pixel.
// A difference of 0.53125 gives 0.46875 / 0.9375 = 0.5.
float quality_of(const Edges& a, const Edges& b) {
  return std::clamp((1.0f - max_difference(a, b)) / 0.9375f, 0.0f, 1.0f);
}

Edges lerp(const Edges& a, const Edges& b, float t) {
  return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]), a[3] + t * (b[3] - a[3])};
}

float coordinate(Point p, int axis) { return axis == 0 ? p.x : p.y; }

// The centring test with the parent's edges (p0, p1) and snapped edges (t0, t1).
std::optional<std::pair<float, float>> centred(float p0, float p1, float t0, float t1, float lo, float hi) {
  if (!integral(t0) || !integral(t1)) return std::nullopt;
  if (!(std::fabs((lo - p0) - (p1 - hi)) < centred_insets)) return std::nullopt;
  // The gap on each side, rounded to whole pixels. In a parent from 0 to 20, a node from 5.5 to
  // 14.5 gets floor(5.5 + 0.5) = 6 and becomes 6 to 14, where rounding each edge alone would give
  // 6 to 15, off centre.
  const float g = std::floor(((t1 - t0) - (hi - lo)) * 0.5f + 0.5f);
  // Equal gaps must leave the node at least one pixel wide; otherwise it is not centred.
  if (!((t1 - t0) - 2.0f * g >= 1.0f)) return std::nullopt;
  return std::pair{t0 + g, t1 - g};
}

struct AxisSnap {
  float out0, out1;  // absolute
  float q0, q1;      // quantised, origin-relative
  float s0, s1;      // snapped, origin-relative
};

// Snaps one axis of absolute edges relative to origin o, centred against the parent
// when one is given.
AxisSnap snap_axis(float lo, float hi, float o, const SnapFrame* parent, int axis) {
  const float q0 = quantise(lo - o);
  const float q1 = quantise(hi - o);
  // A span under half a pixel keeps its edges unrounded, so a hairline is not widened to a whole
  // pixel.
  if (q1 - q0 < 0.5f) return {lo, hi, q0, q1, q0, q1};
  float s0, s1;
  std::optional<std::pair<float, float>> c;
  if (parent && parent->present) c = centre_span(*parent, axis, q0, q1);
  if (c) {
    s0 = c->first;
    s1 = c->second;
  } else {
    s0 = pixel(q0);
    // Keeps a node from vanishing when both edges round to the same pixel: 0.6 to 1.2 would become
    // 1 to 1 and is made 1 to 2.
    const float least = s0 + 1.0f;
    s1 = std::isnan(least) ? pixel(q1) : std::max(pixel(q1), least);
  }
  // The origin is rounded on its own, so nodes that share an origin shift by the same whole pixels
  // and keep their snapped distances.
  return {s0 + pixel(o), s1 + pixel(o), q0, q1, s0, s1};
}

Edges snap_edges(const Edges& r, Point o, const SnapFrame* parent) {
  const AxisSnap x = snap_axis(r[0], r[2], o.x, parent, 0);
  const AxisSnap y = snap_axis(r[1], r[3], o.y, parent, 1);
  return {x.out0, y.out0, x.out1, y.out1};
}

// Snap deltas (snapped minus quantised edge) of an origin-relative rect.
Edges plain_deltas(const Edges& cur) {
  Edges d{};
  for (int axis = 0; axis < 2; ++axis) {
    const float q0 = quantise(cur[axis]);
    const float q1 = quantise(cur[axis + 2]);
    // An axis under half a pixel keeps deltas of 0, in line with snap_axis, which leaves it
    // unsnapped.
    if (q1 - q0 >= 0.5f) {
      d[axis] = pixel(q0) - q0;
      d[axis + 2] = std::max(pixel(q1), pixel(q0) + 1.0f) - q1;
    }
  }
  return d;
}

// First deltas of a displaced node, pulled toward centring in its parent.
Edges first_deltas(const Edges& cur, const SnapFrame& parent) {
  Edges d = plain_deltas(cur);
  if (!parent.present) return d;
  for (int axis = 0; axis < 2; ++axis) {
    const float x0 = cur[axis];
    const float x1 = cur[axis + 2];
    if (!(x1 - x0 >= 0.5f)) continue;
    const float inset_diff = std::fabs((x0 - parent.exact[axis]) - (parent.exact[axis + 2] - x1));
    if (!(inset_diff < 1.0f)) continue;
    const float t0 = parent.snapped_rounded[axis];
    const float t1 = parent.snapped_rounded[axis + 2];
    const float g = std::floor(((t1 - t0) - (x1 - x0)) * 0.5f + 0.5f);
    if (!((t1 - t0) - 2.0f * g >= 1.0f)) continue;
    // The pull fades with the inset difference instead of switching at a limit: equal insets take
    // the centred position fully, a difference of 0.25 takes three quarters of the way, and 1 or
    // more keeps the plain delta.
    const float w = 1.0f - inset_diff;
    d[axis] += w * ((t0 + g) - x0 - d[axis]);
    d[axis + 2] += w * ((t1 - g) - x1 - d[axis + 2]);
  }
  return d;
}

// The latest deltas: the resting rect snapped against the parent, relative to origin 0.
Edges resting_deltas(const Edges& resting, const SnapFrame& parent) {
  Edges d{};
  for (int axis = 0; axis < 2; ++axis) {
    // The rect is origin-relative already, hence the origin of 0. Spans too small to snap come out
    // with equal snapped and quantised edges, so their deltas are 0.
    const AxisSnap s = snap_axis(resting[axis], resting[axis + 2], 0.0f, &parent, axis);
    d[axis] = s.s0 - s.q0;
    d[axis + 2] = s.s1 - s.q1;
  }
  return d;
}

float settle_of(const LayerMotion& m, double now, bool at_once) {
  // Half of the settle time gives (3 - 1) * 0.25 = 0.5. A start of minus infinity clamps to 1,
  // which is how a new layer counts as settled.
  const double u = at_once ? 1.0 : std::clamp((now - m.settle_start) / settle_seconds, 0.0, 1.0);
  return static_cast<float>((3.0 - 2.0 * u) * u * u);
}

// A total order on f32 bit patterns.
std::int32_t total_key(float v) {
  const auto bits = std::bit_cast<std::int32_t>(v);
  // Flips the 31 lower bits of negative values, whose patterns otherwise sort backwards. Sorting
  // by this key stays well defined even for NaN, which a plain float comparison would not ensure.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

GhostMap ghost_map(const Ghost& g, const Edges& cur, float settle) {
  if (!(g.weight > 0.0f)) return {};
  const float w = cur[2] - cur[0];
  const float h = cur[3] - cur[1];
  // Scale and offset carry the current rect onto the ghost's: from 0..10 to 20..40 the scale is 2
  // and the offset 20. A rect of almost no extent is shifted without scaling, which avoids
  // dividing by nearly zero.
  const float sx = std::fabs(w) > 0.001f ? (g.rect[2] - g.rect[0]) / w : 1.0f;
  const float sy = std::fabs(h) > 0.001f ? (g.rect[3] - g.rect[1]) / h : 1.0f;
  return {sx, g.rect[0] - cur[0] * sx, sy, g.rect[1] - cur[1] * sy, (1.0f - settle) * g.weight};
}

float movement(const Edges& cur, const Edges& prev, float vw, float vh) {
  const float w = cur[2] - cur[0], h = cur[3] - cur[1];
  const float pw = prev[2] - prev[0], ph = prev[3] - prev[1];
  const float sx = std::fabs(pw) > 0.001f ? w / pw : 1.0f;
  const float sy = std::fabs(ph) > 0.001f ? h / ph : 1.0f;
  const float tx = cur[0] - prev[0] * sx;
  const float ty = cur[1] - prev[1] * sy;
  // The change is measured as a mapping over the whole viewport, at 0 and at its far edge. A layer
  // at 0 that grows from 100 to 100.1 in a viewport 1000 wide shifts the far edge by about 1, so a
  // slight scaling still counts as movement.
  const float dx = std::max(std::fabs(tx), std::fabs((sx - 1.0f) * vw + tx));
  const float dy = std::max(std::fabs(ty), std::fabs((sy - 1.0f) * vh + ty));
  return std::max({dx, dy, 0.0f});
}

// Numbers start at 1, with 0 meaning no layer. They are good for the current frame only, because
// begin_frame clears the records.
const LayerSnapRecord& record_at(const PixelSnap& s, std::uint32_t n) {
  if (n == 0 || n > s.records.size()) base::fatal("pixel snap: layer record out of range");
  return s.records[n - 1];
}

// A ghost's correction: h mapped into the ghost's frame, snapped there, weighted.
Edges ghost_correction(const GhostMap& g, const Edges& h, Point u, Point b, float e) {
  const Edges G = {u.x + g.scale_x * (h[0] - u.x) + g.offset_x, u.y + g.scale_y * (h[1] - u.y) + g.offset_y,
                   u.x + g.scale_x * (h[2] - u.x) + g.offset_x, u.y + g.scale_y * (h[3] - u.y) + g.offset_y};
  const Edges snapped = snap_edges(G, b, nullptr);
  // The correction fades as the ghost's frame departs from the node's place and is gone at a
  // distance of one pixel.
  const float j = std::clamp(1.0f - max_difference(h, G), 0.0f, 1.0f);
  Edges c{};
  for (int i = 0; i < 4; ++i) c[i] = g.weight * (1.0f - e) * j * (snapped[i] - G[i]);
  return c;
}

InstanceSnap snap_without_layer(PixelSnap& s, std::uint64_t id, const SnapDisplacement& disp, const Edges& h,
                                const Edges& T, Point d, const SnapFrame& parent) {
  const float e = quality_of(h, T);
  // A node a pixel or more from its reference is drawn as it is, and its memo is left untouched.
  if (e <= 0.0f) return {h, std::nullopt};
  const SnapFrame none;
  // The parent takes part at full quality alone. Below that the node is snapped by itself and
  // blended, and no frame is handed back for centring in it.
  const SnapFrame& p = e >= 1.0f ? parent : none;
  const Snapped a = disp.present ? snap(s, id, disp, T, d, p) : snap_rect(s, id, T, d, p);
  InstanceSnap out{lerp(h, a.rect, e), std::nullopt};
  if (e >= 1.0f) out.frame = a.frame;
  return out;
}

// The layer's reference snap, without parent, for a node inside a layer that moves or settles.
Edges reference_snap(PixelSnap& s, std::uint64_t id, const SnapDisplacement& disp, const Edges& T, Point d,
                     float f) {
  const SnapFrame none;
  // Snaps the resting rect and puts the offsets back without using the memo. While the layer
  // settles, snap_instance calls snap for the same id with scaled offsets, and two calls in one
  // frame would overwrite each other's history.
  if (disp.present && f > 0.0f && f < 1.0f) {
    const Edges resting = {T[0] - disp.offsets[0], T[1] - disp.offsets[1], T[2] - disp.offsets[2],
                           T[3] - disp.offsets[3]};
    Edges a = snap_edges(resting, d, nullptr);
    for (int i = 0; i < 4; ++i) a[i] += disp.offsets[i];
    return a;
  }
  // In a moving layer snap_instance leaves the memo alone, so the displacement's history is kept
  // from here.
  if (disp.present && f == 0.0f) return snap(s, id, disp, T, d, none).rect;
  return snap_rect(s, id, T, d, none).rect;
}

// Drops the entries not used for `expiry_frames` frames, keeping their nodes.
template <class Map, std::size_t Capacity>
void drop_expired(Map& map, base::SpareNodes<Map, Capacity>& spares, std::uint32_t frame) {
  for (auto it = map.begin(); it != map.end();) {
    // An entry last used in frame 10 goes at the start of frame 130. Removal yields the next
    // entry, so the loop must not step on by itself.
    it = frame - it->second.stamp >= expiry_frames ? base::spare_nodes::remove(map, it, spares) : std::next(it);
  }
}

}  // namespace

// Rounds to steps of 1/64, halves away from zero: 5.51 * 64 = 352.64 becomes 353 / 64 = 5.515625.
float quantise(float v) { return base::round_half_away(v * 64.0f) / 64.0f; }

// Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
float pixel(float v) { return base::floor_whole(v + 0.5f); }

std::optional<std::pair<float, float>> centre_span(const SnapFrame& parent, int axis, float lo, float hi) {
  if (axis < 0 || axis > 1) base::fatal("pixel snap: axis out of range");
  return centred(parent.quantised[axis], parent.quantised[axis + 2], parent.snapped[axis], parent.snapped[axis + 2],
                 lo, hi);
}

// Must run before the frame's layers and nodes: the frame number stamps the entries they use, and
// the time drives the settling.
void begin_frame(PixelSnap& s, float viewport_width, float viewport_height, double time) {
  ++s.frame;
  s.time = time;
  s.viewport_width = viewport_width;
  s.viewport_height = viewport_height;
  s.records.clear();
  s.converging = false;
  drop_expired(s.layers, s.spare_layers, s.frame);
  drop_expired(s.memos, s.spare_memos, s.frame);
}

std::uint32_t snap_layer(PixelSnap& s, std::uint64_t id, const Edges& rect, const Edges& reference, Point origin,
                         bool settle_at_once) {
  const Edges cur = relative(rect, origin);
  const auto it = s.layers.find(id);
  LayerMotion& m = it != s.layers.end()
                       ? it->second
                       : base::spare_nodes::put(s.layers, id,
                                                LayerMotion{.previous = cur,
                                                            .last_move = s.time,
                                                            .settle_start = -std::numeric_limits<double>::infinity(),
                                                            .a = {cur, 0},
                                                            .b = {cur, 0},
                                                            .moving = false},
                                                s.spare_layers);
  float settle;
  // `previous` is replaced only when the layer counts as moving, so slow drift adds up. At 1/512
  // per frame the first two frames are still, and the third, at 3/512, is a move.
  if (movement(cur, m.previous, s.viewport_width, s.viewport_height) <= still_movement) {
    if (m.moving) {
      m.moving = false;
      // Settling is counted from the last frame that moved, not from the frame that noticed the
      // rest.
      m.settle_start = m.last_move;
    }
    settle = settle_of(m, s.time, settle_at_once);
    if (settle == 1.0f) {
      m.a = {cur, 0};
      m.b = {cur, 0};
    }
  } else {
    if (!m.moving) {
      // A move may begin before the last settle has ended. The rest position then weighs as much
      // as was settled and the old ghosts share what remains, so the corrections carry over
      // without a jump; the two heaviest of the three are kept.
      const float before = settle_of(m, s.time, settle_at_once);
      std::array<Ghost, 3> candidates = {Ghost{m.previous, before}, Ghost{m.a.rect, m.a.weight * (1.0f - before)},
                                         Ghost{m.b.rect, m.b.weight * (1.0f - before)}};
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const Ghost& x, const Ghost& y) { return total_key(x.weight) > total_key(y.weight); });
      // With equal weights the stable sort leaves the last rest position first.
      m.a = candidates[0];
      m.b = candidates[1];
      m.moving = true;
    }
    m.previous = cur;
    m.last_move = s.time;
    // Zero while moving, so the ghosts count with their full weight in the record below.
    settle = 0.0f;
  }
  m.stamp = s.frame;
  s.records.push_back({.a = ghost_map(m.a, cur, settle),
                       .b = ghost_map(m.b, cur, settle),
                       .origin = origin,
                       .settle = settle,
                       .quality = quality_of(rect, reference)});
  // The size after the push is the record's position plus one, which keeps 0 free for nodes
  // without a layer.
  return static_cast<std::uint32_t>(s.records.size());
}

InstanceSnap snap_instance(PixelSnap& s, std::uint64_t id, const SnapDisplacement& disp, const Edges& h,
                           const Edges& T, Point d, float c, std::uint32_t n, const SnapFrame& parent) {
  if (n == 0) return snap_without_layer(s, id, disp, h, T, d, parent);
  const LayerSnapRecord r = record_at(s, n);
  const float f = r.settle;
  const float e = r.quality;
  Edges l = h;
  // The moving share: the reference snap counts by quality and fades out as the layer settles. At
  // f = 1 it is skipped, so the memo is not touched for it.
  if (e > 0.0f && f < 1.0f) l = lerp(h, reference_snap(s, id, disp, T, d, f), (1.0f - f) * e);
  const Point u = r.origin;
  // The node's origin, with its distance from the layer's origin scaled by `c`: 10 and 30 at 0.5
  // give 20.
  const Point b = {u.x + (d.x - u.x) * c, u.y + (d.y - u.y) * c};
  float k = 0.0f;
  if (e < 1.0f && (r.a.weight > 0.0f || r.b.weight > 0.0f)) {
    std::vector<GhostMap> ghosts;
    ghosts.push_back(r.a.weight > 0.0f ? r.a : r.b);
    if (r.a.weight > 0.0f && r.b.weight > 0.0f) ghosts.push_back(r.b);
    for (const GhostMap& g : ghosts) {
      const Edges corr = ghost_correction(g, h, u, b, e);
      for (int i = 0; i < 4; ++i) {
        l[i] += corr[i];
        k = std::max(k, std::fabs(corr[i]));
      }
    }
  }
  const SnapFrame none;
  Edges m;
  if (f > 0.0f && disp.present) {
    // Offsets are scaled like the origin, so that displacement and rect are in the same space when
    // snapped.
    SnapDisplacement scaled = disp;
    for (float& o : scaled.offsets) o *= c;
    m = snap(s, id, scaled, h, b, none).rect;
  } else if (f > 0.0f) {
    m = snap_rect(s, id, h, b, none).rect;
  } else {
    // In a moving layer this result has no weight in the output and serves to measure what is left
    // to settle, so no history is touched.
    m = snap_edges(h, b, nullptr);
  }
  // A settled layer gives the snapped edges as they are and asks for no further frame.
  if (f == 1.0f) return {m, std::nullopt};
  Edges out{};
  // Adds the settled share of the snap to the moving part: at f = 0 the result is `l` alone, and
  // it nears `m` as f grows to 1.
  for (int i = 0; i < 4; ++i) out[i] = l[i] + f * (m[i] - h[i]);
  if (std::max(k, (1.0f - f) * max_difference(m, h)) > converged) s.converging = true;
  return {out, std::nullopt};
}

bool follows_parent_history(const SnapFrame& parent) {
  // A ratio other than 0 means the parent's own edges are still part way between a remembered and
  // a resting delta.
  return parent.present && std::any_of(parent.ratios.begin(), parent.ratios.end(), [](float r) { return r != 0.0f; });
}

void forget_history(PixelSnap& s, std::uint64_t id) {
  // Without a displaced node in the frame there is no memo to drop, and no id to hash.
  if (s.memos.empty()) return;
  if (const auto it = s.memos.find(id); it != s.memos.end()) base::spare_nodes::remove(s.memos, it, s.spare_memos);
}

Snapped snap_rect(PixelSnap& s, std::uint64_t id, const Edges& rect, Point origin, const SnapFrame& parent) {
  if (follows_parent_history(parent)) {
    const Edges cur = relative(rect, origin);
    // The node's exact edges against the parent's quantised and snapped ones.
    bool centring = false;
    for (int axis = 0; axis < 2; ++axis) {
      centring = centring || centre_span(parent, axis, cur[axis], cur[axis + 2]).has_value();
    }
    if (centring) {
      // A displacement of zero makes snap take the parent's ratios, so a centred child moves
      // through its rounding in step with the parent. The early return also spares the memo from
      // being forgotten below.
      const SnapDisplacement still{.present = true, .offsets = {}, .container = rect, .scale = 1};
      return snap(s, id, still, rect, origin, parent);
    }
  }
  // A node snapped plainly has no history, so a later displacement starts with fresh deltas
  // instead of old ones.
  forget_history(s, id);
  const AxisSnap x = snap_axis(rect[0], rect[2], origin.x, &parent, 0);
  const AxisSnap y = snap_axis(rect[1], rect[3], origin.y, &parent, 1);
  const Edges q = {x.q0, y.q0, x.q1, y.q1};
  const Edges sn = {x.s0, y.s0, x.s1, y.s1};
  return {{x.out0, y.out0, x.out1, y.out1},
          SnapFrame{.present = true, .quantised = q, .snapped = sn, .exact = q, .snapped_rounded = sn, .ratios = {}}};
}

Snapped snap(PixelSnap& s, std::uint64_t id, const SnapDisplacement& disp, const Edges& rect, Point origin,
             const SnapFrame& parent) {
  const Edges cur = relative(rect, origin);
  const Edges& k = disp.offsets;
  const auto it = s.memos.find(id);
  const bool created = it == s.memos.end();
  SnapMemo& memo = created ? base::spare_nodes::put(s.memos, id, SnapMemo{}, s.spare_memos) : it->second;
  if (created) {
    // A new memo remembers the delta the node starts with and the offsets it starts from. As the
    // offsets shrink to 0, the ratio goes from 1 to 0 and the delta from the remembered to the
    // resting one.
    memo.remembered = first_deltas(cur, parent);
    memo.denominators = k;
    for (int i = 0; i < 4; ++i) memo.base[i] = cur[i] - k[i];
  } else if (memo.container == disp.container && memo.scale == disp.scale) {
    // With container and scale unchanged, a change of the parent's edges concerns just the axes
    // without a displacement of their own. They remember the delta last shown, so the new parent's
    // ratios blend on from there.
    if (memo.parent_edges != parent.quantised) {
      for (int i = 0; i < 4; ++i) {
        if (std::fabs(memo.denominators[i]) <= small_denominator) {
          memo.remembered[i] = memo.latest[i] + memo.ratios[i] * (memo.remembered[i] - memo.latest[i]);
        }
      }
    }
  } else {
    for (int i = 0; i < 4; ++i) {
      // After a change of container or scale, the progress is read from the position: with base 0
      // and denominator 10, an edge at 4 gives 0.4. The delta at that point becomes the remembered
      // one, and the blend starts again with the new offsets.
      const float t = std::fabs(memo.denominators[i]) <= small_denominator
                          ? memo.ratios[i]
                          : std::clamp((cur[i] - memo.base[i]) / memo.denominators[i], -1.0f, 1.0f);
      memo.remembered[i] = memo.latest[i] + t * (memo.remembered[i] - memo.latest[i]);
      memo.base[i] = cur[i] - k[i];
    }
    memo.denominators = k;
  }
  memo.container = disp.container;
  memo.scale = disp.scale;
  const Edges resting = {cur[0] - k[0], cur[1] - k[1], cur[2] - k[2], cur[3] - k[3]};
  // Must follow the branches above, which still need the previous call's resting deltas.
  memo.latest = resting_deltas(resting, parent);
  Edges out{};
  Edges ratios{};
  for (int i = 0; i < 4; ++i) {
    ratios[i] = std::fabs(memo.denominators[i]) <= small_denominator
                    ? parent.ratios[i]
                    : std::clamp(k[i] / memo.denominators[i], -1.0f, 1.0f);
    // With an offset of 5 left out of 10 the ratio is 0.5, and the delta lies halfway between the
    // resting and the remembered one.
    const float delta = memo.latest[i] + ratios[i] * (memo.remembered[i] - memo.latest[i]);
    // The offsets are added back unrounded, so a displaced node glides instead of stepping from
    // pixel to pixel.
    out[i] = quantise(resting[i]) + delta + pixel(coordinate(origin, i % 2)) + k[i];
  }
  // Kept for the next call, which uses them to work out the delta shown now.
  memo.ratios = parent.ratios;
  memo.parent_edges = parent.quantised;
  memo.stamp = s.frame;
  const Point rounded = {pixel(origin.x), pixel(origin.y)};
  // Frames hold edges relative to the rounded origin, as snap_rect's do, so children can be
  // centred in either kind.
  const Edges snapped = relative(out, rounded);
  Edges quantised{};
  for (int i = 0; i < 4; ++i) quantised[i] = quantise(cur[i]);
  return {out, SnapFrame{.present = true,
                         .quantised = quantised,
                         .snapped = snapped,
                         .exact = cur,
                         .snapped_rounded = snapped,
                         .ratios = ratios}};
}

}  // namespace kelp::paint::pixel_snap
