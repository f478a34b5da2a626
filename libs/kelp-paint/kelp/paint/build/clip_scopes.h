#pragma once
// The clip state of a node and the layer scopes it opens. One instance can carry one
// rectangle, one set of soft edges and one rounded clip; a clip it cannot carry is
// baked into a layer scope, as are group opacity and blur over several parts.

#include <array>
#include <cstddef>
#include <optional>

#include "kelp/paint/build/paint_state.h"
#include "kelp/paint/build/scope_stack.h"

namespace kelp::paint::build {

// A node's clip radii in device pixels: each radius limited to half the shorter side,
// negated for continuous corners (zero stays 0).
Radii4 clip_radii(const Radii4& radii, float geometry_scale, float device_scale, float width, float height,
                  bool continuous);

// Opens a layer scope owned by `owner`: pushes its entry, appends `composite` and resets
// the own clip to unbounded (and the pending rounded clip with `clear_pending`).
void open_scope(Stream& out, LayerScopeStack& stack, std::size_t owner, const draw::Instance& composite,
                PaintState& st, bool clear_pending);

// The kind-8 composite over `node_rect` (x0, y0, x1, y1) clipped by `clip` with the
// state's soft edges and `radius_word`.
draw::Instance scope_composite(const Vec4& node_rect, const PaintState& st, const Vec4& clip,
                                 std::uint32_t radius_word);

struct ClipInputs {
  std::size_t owner = 0;
  Vec4 node_rect;                   // x0, y0, x1, y1, device pixels
  std::optional<Radii4> clip_radii;  // present when the node clips its children
  bool cache_eligible = false;
  bool culled = false;
};

struct ClipOutcome {
  bool own_round = false;  // the node's own rounded clip is in force
  bool any_round = false;  // a rounded clip is in force after the steps
};

// Derives the children's clip and settles the pending and own rounded clips: the clip
// state a node's backdrop is drawn with.
ClipOutcome narrow_clip(PaintState& st, const ClipInputs& in);
// Opens the clip-bake and rounded-clip scopes a single instance cannot express, and
// makes the node's rounded clip the pending one.
void open_clip_scopes(Stream& out, LayerScopeStack& stack, PaintState& st, const ClipInputs& in,
                      ClipOutcome& outcome);

struct GroupInputs {
  std::size_t owner = 0;
  Vec4 node_rect;  // x0, y0, x1, y1
  float own_opacity = 1;
  float layer_blur = 0;  // points
  float device_scale = 1;
  bool group_translucent = false;
  bool visible = true;
  bool opacity_layer = false;
  bool on_screen = true;
  bool culled = false;
  bool overflow_in_round = false;  // text overflow or a scrolled field under a rounded clip
  int own_primitives = 0;
  bool has_child = false;
  bool cache_eligible = false;  // the group scope carries the node's cached layer
  // A hole cut through the node's drawing: centre x, y, clear and whole radius, device pixels.
  std::optional<std::array<float, 4>> cutout;
};

struct GroupOutcome {
  bool opened = false;
  float own_factor = 1;  // opacity left for the node's own instances
};

// Opens the cutout scope of a node with a hole, then the group scope when the node's
// opacity, blur or soft edges must apply to its drawing as a whole.
GroupOutcome apply_group(Stream& out, LayerScopeStack& stack, PaintState& st, const ClipOutcome& clip,
                         const GroupInputs& in);

}  // namespace kelp::paint::build
