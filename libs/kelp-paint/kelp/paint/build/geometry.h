#pragma once
// Where and how large a node is painted: its scale about its transform origin, the
// painted rectangle in points, its device rectangle on the 1/64-pixel grid, the reach
// of its blur, the plain snapping of its edges to whole device pixels and whether it
// can be seen.

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

#include "kelp/paint/build/paint_state.h"

namespace kelp::paint::build {

// Every field is part of geometry_key below: a field added here goes there too.
struct GeometryInputs {
  Vec4 scene_rect;  // x, y, width, height in points
  std::array<float, 2> origin{};  // transform origin in points
  std::array<float, 2> layout_size{};
  float presence_scale = 1;
  float node_scale = 1;  // element scale or its animated value
  float press_scale = 1;  // how far a press shrinks or grows the node
  float presence_blur = 0;
  float device_scale = 1;
  // What the node inherits (its parent's PaintState): the zoom about its origins, the
  // accumulated blur and the translation.
  float zoom = 1;
  std::array<float, 4> zoom_origins{};  // pre x, pre y, post x, post y
  float blur = 0;
  std::array<float, 2> translation{};  // points
  // A flying node that travels without a landing record: it is fitted to the box it
  // travels in.
  bool fits_travel = false;
  // Fitted at its own size instead, centred on the travelling box's height.
  bool travel_unscaled = false;
};

// How a flying node's layout box is fitted into its travelling box: scaled to cover it
// on the longer ratio and centred in it (points).
struct TravelFit {
  float scale = 1;
  std::array<float, 2> offset{};
};

struct Geometry {
  float total_scale = 1;
  bool own_scale = false;
  float layer_blur = 0;  // points
  float blur_total = 0;
  float reach = 0;  // device pixels
  std::array<float, 4> zoom_origins{};
  std::array<float, 2> mapped{};  // the transform origin through the inherited zoom
  Vec4 layout_rect;   // points, x0, y0, x1, y1, translated, unscaled
  Vec4 painted_rect;  // points, x0, y0, x1, y1
  Vec4 device_rect;   // device pixels on the 1/64 grid
  std::optional<TravelFit> travel_fit;
};

Geometry geometry_of(const GeometryInputs& in);

// The bit patterns of every input, so that a key matches only inputs that give the
// very same geometry (a zero's sign and a NaN's payload included).
using GeometryKey = std::array<std::uint32_t, 23>;
GeometryKey geometry_key(const GeometryInputs& in);

// The geometry of each flat position as the last build worked it out, kept from frame
// to frame with the key of its inputs: a node whose inputs did not change takes its
// geometry back instead of working it out again.
struct GeometryMemo {
  struct Entry {
    GeometryKey key{};
    Geometry geometry;
    bool known = false;
  };
  std::vector<Entry> entries;
};

// Sizes the memo to the frame's node list; positions past the old size start unknown.
void begin_geometry_memo(GeometryMemo& memo, std::size_t node_count);

// geometry_of(in) for the node at flat position `index`, from the memo when its inputs
// are those of the position's last geometry.
Geometry geometry_at(GeometryMemo& memo, std::size_t index, const GeometryInputs& in);

// Whether the node's device rectangle comes within `reach` + 2 px of the own clip
// limited to the viewport.
bool in_view(const Vec4& device_rect, const Vec4& clip, float reach, float viewport_w, float viewport_h);

struct PlainSnap {
  Vec4 rect;  // device pixels
  pixel_snap::SnapFrame reference;
};

// Edges on the 1/64 grid without the layout shift `shift` (device pixels), rounded to
// whole pixels (a node at least half a pixel wide keeps at least one), the shift added
// back rounded; a node centred in a snapped parent keeps equal whole-pixel insets. Under
// a parent whose tail ratios are not all 0, a centred node is snapped with the parent's
// history instead; any other node forgets its own.
PlainSnap snap_plain(pixel_snap::PixelSnap& state, std::uint64_t node, const Vec4& r, std::array<float, 2> shift,
                     const pixel_snap::SnapFrame& parent);

// The bit patterns of a plain snap's inputs that its result follows from: the
// rectangle, the shift and the parent's snapping record (under a parent without
// history, see pixel_snap::follows_parent_history).
using PlainSnapKey = std::array<std::uint32_t, 27>;
PlainSnapKey plain_snap_key(const Vec4& r, std::array<float, 2> shift, const pixel_snap::SnapFrame& parent);

// The plain snap of each flat position as the last build worked it out, kept from frame
// to frame with the key of its inputs, as GeometryMemo keeps the geometry.
struct PlainSnapMemo {
  struct Entry {
    PlainSnapKey key{};
    PlainSnap snap;
    bool known = false;
  };
  std::vector<Entry> entries;
};

// Sizes the memo to the frame's node list; positions past the old size start unknown.
void begin_plain_snap_memo(PlainSnapMemo& memo, std::size_t node_count);

// snap_plain for the node at flat position `index`: from the memo when the parent has
// no history to follow and the inputs are those of the position's last snap (the
// node's own history is still forgotten), else worked out.
PlainSnap plain_snap_at(PlainSnapMemo& memo, std::size_t index, pixel_snap::PixelSnap& state, std::uint64_t node,
                        const Vec4& r, std::array<float, 2> shift, const pixel_snap::SnapFrame& parent);

}  // namespace kelp::paint::build
