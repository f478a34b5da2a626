#pragma once
// Element property motions on commit: corner radii, opacity, scale and blur
// move to their new values, set at once when the commit, the node or its
// visibility asks for quiet, else sprung (or animated under the element's own
// motion spec). Paint colours and shadows follow in OKLab.
#include <cstdint>
#include <optional>

#include "kelp/commit/apply/motion/pass_context.h"
#include "kelp/commit/apply/motion/springs.h"

namespace kelp::commit::apply::motion {

// When a property is set at once instead of moving.
struct Quiet {
  bool radii_opacity = false;  // instant commit or node, or unseen without a matched id
  bool transform = false;      // also leaving, reduced motion, or new to the scene
  bool paint = false;          // instant commit, or unseen without a matched id (blur, colours)
};
Quiet quiet_of(const PassContext& cx, std::uint32_t i, bool entered, bool leaving);

// How far the layout travel moved a row's content this commit: the slide of
// a stack row and its offset in the row order (both 0 for other nodes).
struct Slide {
  float amount = 0;
  float row_offset = 0;
};

// `entered`: the insert of this commit placed the node (radii and opacity came with it).
void property_motions(PassContext& cx, std::uint32_t i, const NodeSprings& springs, const Quiet& quiet, bool entered,
                      const Slide& slide);

// The colour a node's text is painted with (an icon's tint for an icon);
// none for a node without either.
std::optional<kelp_motion::Color> text_color_of(const FlatNode& n);

// The old node the colours move from: none for a node new to the list; the
// new node itself when the old one's contents were moved into the new list.
// `entered`: the node was new to the scene before this commit.
void colour_motions(PassContext& cx, std::uint32_t i, const FlatNode* old, const NodeSprings& springs,
                    const Quiet& quiet, bool entered);

}  // namespace kelp::commit::apply::motion
