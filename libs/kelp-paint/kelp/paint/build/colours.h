#pragma once
// Instance colours and the two colours of a node's box: the fill and the state overlay
// (focus tint, hover, press). Every colour written into an instance is premultiplied by
// alpha times a factor, its channels sRGB-encoded first when the window blends encoded
// values.

#include <optional>
#include <string_view>

#include "kelp/el/color.h"
#include "kelp/draw/instance.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

using draw::Vec4;

// (r·k, g·k, b·k, k) with k = alpha × factor; channels encoded under `srgb_blend`.
Vec4 instance_colour(const el::Color& c, bool srgb_blend, float factor);

// a over b for premultiplied colours: a + (1 − a.alpha) × b.
Vec4 over(const Vec4& a, const Vec4& b);
Vec4 scaled(const Vec4& v, float k);

// A colour property of a node: the motion store's value while a live track exists for
// it, else the stored colour.
el::Color animated_colour(const kelp_motion::Scene& scene, kelp_motion::NodeId id, kelp_motion::PropId prop,
                          const el::Color& stored);
bool has_live_track(const kelp_motion::Scene& scene, kelp_motion::NodeId id, kelp_motion::PropId prop);

// The state a node's overlay reads.
struct StateInputs {
  el::Color hover_colour;
  el::Color press_colour;
  std::optional<el::Color> focus_tint;  // the node's interaction record asks for a tint
  bool focus_tinted = false;            // focus is on this node and shown
  bool hover_suppressed = false;        // hover within focus is suppressed
};

struct BoxColours {
  Vec4 fill;       // factor 1; the overlay folded in when `folded`
  Vec4 overlay;    // factor 1
  float fill_alpha = 0;  // the fill's own alpha before folding
  bool folded = false;
};

// Focus tint under hover under press.
Vec4 state_overlay(const kelp_motion::Scene& scene, kelp_motion::NodeId id, const StateInputs& in, bool srgb_blend);

// The fill as animated (transparent when the box is not painted) with the overlay folded
// in unless the box has a gradient or a video that the overlay must cover.
BoxColours box_colours_of(const el::Color& shown_fill, const Vec4& overlay, bool box_painted, bool has_gradient,
                          bool srgb_blend);

// Hover within focus: the focused element is the node or lies under it ("/" after the
// node's key path).
bool focus_within(std::string_view focused_key, std::string_view node_key);

}  // namespace kelp::paint::build
