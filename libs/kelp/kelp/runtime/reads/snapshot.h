#pragma once
// The per-element record that the tooling trace and headless runs read: where the
// element was painted, what part of it is visible, what it shows and its state.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <array>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/reads/paint_entry.h"
#include "kelp/runtime/reads/turn.h"

namespace kelp::runtime {

struct SnapshotScene {
  std::span<const commit::FlatNode> nodes;
  std::span<const el::Rect> drawn;  // per node, as the last paint placed it
  std::span<const PaintEntry> paint;
  std::span<const TurnedLayer> layers;
  float scale = 1;  // device pixels per point
  std::optional<std::string> focused_key;
  bool focus_rings = false;
  std::function<bool(std::uint32_t)> is_exiting;
  // Outside an open modal.
  std::function<bool(std::uint32_t)> outside_modal;
  std::function<bool(commit::NodeId)> is_travelling;
  // The rectangle of the node's scene node; none when it has none.
  std::function<std::optional<el::Rect>(commit::NodeId)> scene_rect;
  // The motion store's value of a property (the snapshot reads fill, text colour, hover and press).
  std::function<std::optional<el::Color>(commit::NodeId, el::MotionProp)> motion_color;
  std::function<std::optional<float>(commit::NodeId, el::MotionProp)> motion_value;
};

struct ElementSnapshot {
  // The flat node the record stands for; none for a text in flight.
  std::optional<std::uint32_t> node;
  // The flat index of the parent node while a single node is read; in the
  // tooling's list, the parent's position in that list.
  std::optional<std::uint32_t> parent;
  std::string key_path;
  std::optional<std::string> key;
  std::optional<std::string> label;
  std::optional<std::string> text;  // never for secure text
  std::optional<std::string> help;
  std::optional<std::string> selected;  // the selected value's text
  std::optional<std::uint32_t> level;
  // The element's display name in traces and the two names of its owner
  // (class, host), as the scene labels give them.
  std::optional<std::string> alt_name;
  std::optional<std::pair<std::string, std::string>> owner_names;
  std::string_view role;
  el::Rect rect;         // drawn, points
  el::Rect layout_rect;  // laid out, points: where the element is heading, and the box it occupies
  el::Rect visible_rect;  // the part of `rect` inside the node's effective clip
  std::array<float, 2> scroll{};  // the scroll offset of a scroll container, points
  el::Color fill;
  bool has_text_color = false;
  el::Color text_color;
  float opacity = 1;
  float paint_scale = 1;
  float blur = 0;
  float radius = 0;
  float scene_scalar = 0;  // the scene node's opacity factor as resolved
  float hover = 0, press = 0;
  std::uint32_t reasons = 0;  // why the element animates, one bit per reason
  std::optional<double> loop_phase;
  bool focusable = false, focused = false, focus_visible = false, inert = false, leaving = false;
  bool moving = false;  // travelling to a new place
  bool hint_a = false, hint_b = false, hint_c = false;
  bool untraced = false;  // left out of traces
  bool drag_out = false, item_selected = false;
  std::optional<bool> expanded;
  bool secure = false;  // a secure text field: its text and value are never copied out
};

namespace elements {

// The record of node `index`; none when its stable id has no scene node.
std::optional<ElementSnapshot> snapshot(const SnapshotScene& scene, std::uint32_t index);

}  // namespace elements

}  // namespace kelp::runtime
