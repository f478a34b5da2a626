#pragma once
// Pixel snapping: painted edges land on whole device pixels without letting moving
// content jitter. Decisions are made relative to an origin that is itself added back
// rounded, so content at a fractional origin moves as one piece. Layers that move are
// tracked from frame to frame and their full snap eased back in when they stop; a node
// displaced by an animated offset keeps the pixel offset it had when the displacement
// began and blends to its resting offset.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/spare_nodes.h"

namespace kelp::paint::pixel_snap {

using Edges = std::array<float, 4>;  // x0, y0, x1, y1

struct Point {
  float x = 0, y = 0;
};

// What a snapped node gives its children.
struct SnapFrame {
  bool present = false;
  Edges quantised{};        // origin-relative, quantised, before pixel rounding
  Edges snapped{};          // origin-relative, after pixel rounding
  Edges exact{};            // origin-relative, before quantisation
  Edges snapped_rounded{};  // snapped, relative to the rounded origin
  Edges ratios{};           // share of a remembered snap delta still applied, per edge
  bool operator==(const SnapFrame&) const = default;
};

struct SnapDisplacement {
  bool present = false;
  Edges offsets{};  // the node's current displacement per edge
  Edges container{};
  float scale = 1;
};

struct Ghost {
  Edges rect{};
  float weight = 0;
};

struct LayerMotion {
  Edges previous{};
  double last_move = 0;
  double settle_start = 0;
  Ghost a, b;
  std::uint32_t stamp = 0;
  bool moving = false;
};

struct GhostMap {
  float scale_x = 1, offset_x = 0, scale_y = 1, offset_y = 0;
  float weight = 0;
};

struct LayerSnapRecord {
  GhostMap a, b;
  Point origin;
  float settle = 1;
  float quality = 0;
};

struct SnapMemo {
  Edges container{};
  float scale = 1;
  Edges base{};
  Edges remembered{};
  Edges latest{};
  Edges denominators{};
  Edges ratios{};
  Edges parent_edges{};
  std::uint32_t stamp = 0;
};

using LayerMotions = std::unordered_map<std::uint64_t, LayerMotion>;
using SnapMemos = std::unordered_map<std::uint64_t, SnapMemo>;

// One per runtime, on the UI thread.
struct PixelSnap {
  std::vector<LayerSnapRecord> records;
  LayerMotions layers;
  SnapMemos memos;
  // The nodes of the layers and histories dropped, kept for the next ones: a label whose
  // width change is eased in makes a history and drops it again when it comes to rest.
  base::SpareNodes<LayerMotions, 16> spare_layers;
  base::SpareNodes<SnapMemos, 16> spare_memos;
  double time = 0;
  float viewport_width = 0, viewport_height = 0;
  std::uint32_t frame = 0;
  bool converging = false;
};

struct Snapped {
  Edges rect{};  // absolute
  SnapFrame frame;
};

struct InstanceSnap {
  Edges rect{};  // absolute
  std::optional<SnapFrame> frame;
};

// Rounding of the snapping maths.
float quantise(float v);  // to 1/64, halves away from zero
float pixel(float v);     // floor(v + 0.5)

void begin_frame(PixelSnap& state, float viewport_width, float viewport_height, double time);

// Tracks a layer's movement; returns the 1-based number of its record for this frame.
std::uint32_t snap_layer(PixelSnap& state, std::uint64_t id, const Edges& rect, const Edges& reference, Point origin,
                         bool settle_at_once);

// The rect to paint for a node and the frame its children snap against.
InstanceSnap snap_instance(PixelSnap& state, std::uint64_t id, const SnapDisplacement& displacement,
                           const Edges& rect, const Edges& reference, Point origin, float scale,
                           std::uint32_t record, const SnapFrame& parent);

Snapped snap_rect(PixelSnap& state, std::uint64_t id, const Edges& rect, Point origin, const SnapFrame& parent);

// Whether snap_rect may snap a node under `parent` with the parent's history (its tail
// ratios are not all 0). Under any other parent its result follows from its rectangle,
// origin and parent alone, and the node's own history is forgotten.
bool follows_parent_history(const SnapFrame& parent);

// Drops the node's snapping history, as snap_rect does for a node it snaps plainly.
void forget_history(PixelSnap& state, std::uint64_t id);

// Anchored snapping of a displaced node.
Snapped snap(PixelSnap& state, std::uint64_t id, const SnapDisplacement& displacement, const Edges& rect,
             Point origin, const SnapFrame& parent);

// The centring rule on one axis (0 = x, 1 = y) for a node's low and high edge.
std::optional<std::pair<float, float>> centre_span(const SnapFrame& parent, int axis, float lo, float hi);

}  // namespace kelp::paint::pixel_snap
