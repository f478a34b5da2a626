/*
 * Multiplies a node's opacity factors into the values it paints with, hands down and is heading
 * for, then decides between folding the opacity into instances and using a layer. An invisible
 * node returns before the layer choice.
 */
#include "kelp/paint/build/opacity.h"

#include <algorithm>

namespace kelp::paint::build {

namespace {

bool layer_for_parts(const OpacityInputs& in) {
  if (in.has_child) return true;
  if (in.shape_segments >= 2) return true;
  // Tests the declared opacity, so a node that is only fading in or out gets no layer for its
  // parts alone.
  return in.element_opacity < 1.0f && in.painted_parts >= 2;
}

}  // namespace

float group_rest_factor(std::optional<std::pair<float, float>> pair, std::optional<float> current, float parent_hover) {
  if (!pair) return 1.0f;
  const auto [rest, hovered] = *pair;
  const float x = current.value_or(rest);
  return x + (hovered - x) * parent_hover;
}

Opacity opacity_of(const OpacityInputs& in) {
  Opacity out;
  const float rest = group_rest_factor(in.group_rest, in.group_rest_value, in.parent_hover);
  float o = in.scene_opacity * rest;
  out.group_opacity = in.inherited * o;
  out.group_hover = in.hover_driven ? std::clamp(in.hover_value.value_or(0.0f), 0.0f, 1.0f) : in.parent_hover;
  // Applied after group_opacity is stored, which leaves the sequence out, and before the node's
  // own and passed-on values, which include it.
  if (in.sequence_factor) o *= *in.sequence_factor;
  out.node_opacity = std::clamp(in.inherited * o, 0.0f, 1.0f);
  out.goal_opacity =
      std::clamp(in.inherited_goal * in.scene_goal * rest * in.sequence_factor.value_or(1.0f), 0.0f, 1.0f);
  // The scene's opacity already carries the element's own: the apply springs the
  // node's opacity track toward it, so multiplying it in again would square it.
  out.passed_on = o;
  out.own_opacity = o;
  if (!(out.node_opacity > 0.001f)) {
    out.visible = false;
    return out;
  }
  if (in.presence_blur > 0 || in.group_translucent) {
    out.opacity_layer = true;
  } else if (o > 0.001f && o < 1.0f) {
    out.opacity_layer = layer_for_parts(in);
  }
  return out;
}

bool shown_for_input(const Opacity& op) { return op.node_opacity > 0.001f || op.goal_opacity > 0.001f; }

}  // namespace kelp::paint::build
