#pragma once
// A node's opacities: the one multiplied into everything it paints and handed to its
// descendants, its own (applied by a group layer when it has one), and whether its
// opacity can be folded into its own instances or needs a layer.

#include <cstdint>
#include <optional>
#include <utility>

namespace kelp::paint::build {

struct OpacityInputs {
  float inherited = 1;      // from the paint state
  float parent_hover = 0;   // the parent's hover amount
  float scene_opacity = 1;  // resolved by the motion scene: presence look × the opacity track
  // The same two once the running fades settle: what the node is on its way to.
  float inherited_goal = 1;
  float scene_goal = 1;
  float presence_blur = 0;
  // The element's declared opacity, which the scene's already carries (its track
  // moves toward it): it only decides whether a layer must apply it at once.
  float element_opacity = 1;
  // Group rest (rest, hovered) when the node carries one, and the store's current value.
  std::optional<std::pair<float, float>> group_rest;
  std::optional<float> group_rest_value;
  bool hover_driven = false;  // a hover colour or the hover-group flag
  std::optional<float> hover_value;
  std::optional<float> sequence_factor;  // content driven by a sequence
  bool group_translucent = false;        // the node or its parent carries the mark
  bool has_child = false;                // the node visited next is its child
  int shape_segments = 0;
  int painted_parts = 0;  // border, gradient, fill, shape, image, shadows, text
};

struct Opacity {
  float group_hover = 0;
  float group_opacity = 1;  // inherited × scene × group rest, not clamped
  float node_opacity = 1;   // inherited × scene × group rest × sequence, clamped to [0, 1]
  float own_opacity = 1;    // scene × group rest × sequence: what this node's layer applies
  float passed_on = 1;      // the same: what descendants inherit
  // `node_opacity` with the inherited and scene opacities at their goals, the group
  // rest and sequence factors as they are now.
  float goal_opacity = 1;
  bool visible = true;
  bool opacity_layer = false;
};

Opacity opacity_of(const OpacityInputs& in);

// Whether the node's opacity lets it take pointer input: it is visible, or fading in
// towards a visible goal. A press made as a pop-up starts to fade in from nothing is
// meant for it; what rests invisible, or has faded out, takes none.
bool shown_for_input(const Opacity& op);

// The group-rest factor: the store's current value (the rest value without one)
// moved towards the hovered value by the parent's hover amount; 1 without a pair.
float group_rest_factor(std::optional<std::pair<float, float>> pair, std::optional<float> current, float parent_hover);

}  // namespace kelp::paint::build
