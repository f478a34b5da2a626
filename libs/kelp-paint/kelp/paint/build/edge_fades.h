#pragma once
// What a scroll container, or an element with soft edges, adds to its children's clip:
// the clip narrowed to its box, the declared edge fades, the scroll-edge fades that grow
// with how far the content is scrolled past each edge, the growth-row clip and reveal,
// and the children's shift by the painted scroll offsets.

#include <array>
#include <cstdint>
#include <optional>

#include "kelp/el/visual.h"
#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::build {

// The edge spec of a scroll container: the distance over which a fade grows to full
// strength (0 or less: 15 points) and its flags.
struct EdgeSpec {
  float distance = 0;
  bool grow = false;       // the width itself grows with the distance
  bool linear = false;     // linear ramp, sent with a negative width
  bool sticky_header = false;
  bool far_edges_only = false;
  // The one word the distance and the flags travel as: the distance in bits 0-31, then
  // one byte a flag (grow, linear, sticky header, far edges only).
  std::uint64_t word() const;
};

struct ScrollPosition {
  double offset_y = 0, max_y = 0;
  float adjust_y = 0;
  double offset_x = 0, max_x = 0;
  std::optional<double> pinned_y;  // the offset of a container held at its end
};

struct ContainerFades {
  el::ScrollAxes axes = el::ScrollAxes::Vertical;  // the sides that fade: those the container scrolls along
  float size = 0;                                  // points; 0 or less: none
  EdgeSpec spec;
};

// Soft-edge candidates (left, top, right, bottom) merged into the node's clip: the
// declared widths (points, times `scale`) at the box's edges, replaced on the scrolling
// sides by scroll-edge fades.
struct ChildClipInputs {
  Vec4 box;  // snapped, device pixels
  float scale = 1;  // device scale × node scale
  std::optional<Fades4> declared;  // points
  std::optional<ContainerFades> container;
  std::optional<ScrollPosition> scroll;
};
void add_child_edges(ClipSet& clip, const ChildClipInputs& in);

// The clip and bottom fade of a growing row: `reveal` points (≥ 0), `pushes` when the
// row pushes its own content.
void add_growth_reveal(ClipSet& clip, const Vec4& box, float reveal, bool pushes, float device_scale);

struct ScrollShift {
  float dx = 0, dy = 0;  // points, on the 1/64 device-pixel grid
};

// The painted offsets the children are shifted by.
ScrollShift scroll_shift(const ScrollPosition& s, bool vertical, bool horizontal, float device_scale);

}  // namespace kelp::paint::build
