#pragma once
// The focus ring or outline of a node: one kind-0 ring outside its box at a distance
// from the edge, drawn under the node's content and above its box.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/control.h"
#include "kelp/el/paint.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::build {

using draw::Instance;
using draw::Vec4;

struct RingStyle {
  el::Color colour;
  float width = 0;   // points
  float offset = 0;  // points
  bool operator==(const RingStyle&) const = default;
};

struct RingChoice {
  std::uint32_t mode = 0;  // bit 0: the focus style is drawn
  std::optional<RingStyle> style;
};

// The node that takes the keyboard focus ring this frame, and whether the
// standard ring is drawn on it.
struct FocusRingChoice {
  std::optional<std::size_t> focused_node;  // the first node with the focused key path
  bool standard_ring = false;
};

struct FocusRingFacts {
  std::optional<std::string_view> focused_key;
  bool focus_visible = false;
  std::optional<std::uint32_t> focused_link;  // the link of the focused text that holds the focus
};

// With the focus shown, the standard ring goes on the focused node unless it
// shows something else instead: a caret (it edits text), a focus tint, a
// focused link of its text, the items of a list-like focus group, or a ring
// of its own on the node or inside it.
FocusRingChoice choose_focus_ring(std::span<const commit::FlatNode> nodes, const FocusRingFacts& facts);

struct RingInputs {
  bool focused_node = false;   // focus decided on this node and the standard ring shows
  std::optional<RingStyle> runtime_style;
  RingStyle default_style;     // the appearance's default colour, width 3, offset 0
  const el::ControlRecord* interaction = nullptr;
  std::optional<std::string_view> focused_key;
  std::string_view node_key;
  bool in_focused = false;     // the window has focus and focus lies on the node or inherits to it
  std::optional<el::Outline> outline;  // its colour already animated
};

// Which ring (if any) the node shows, and in which style.
std::optional<RingStyle> choose_ring(const RingInputs& in);

struct RingBox {
  Vec4 rect;  // x, y, width, height
  std::array<float, 4> signed_radii{};
  float device_scale = 1;
  float node_scale = 1;
  float paint_opacity = 1;
  bool srgb_blend = false;
  Vec4 clip = draw::CLIP_UNBOUNDED;
  std::array<float, 4> fades{};
};

// The ring instance, none when its width or colour leaves nothing to draw.
std::optional<Instance> ring_instance(const RingStyle& style, const RingBox& box);

}  // namespace kelp::paint::build
