#pragma once
// Hit testing: which node lies under a window point, whether a point falls in
// a node or in a rectangle of a node's drawing space, and where a window point
// lies in a node's own coordinates. It reads what the last commit and paint
// left and changes nothing. Every rectangle test is half-open: a point is
// inside when min <= p < max on both axes. Nothing here allocates.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/shape.h"
#include "kelp/el/states.h"
#include "kelp/runtime/virtual/stack_state.h"
#include "kelp/window_state/painted.h"

namespace kelp::selection::rows {
struct KeptRows;
using KeptStore = std::map<std::string, KeptRows, std::less<>>;
}  // namespace kelp::selection::rows

namespace kelp::input {

using commit::NodeId;
using commit::Rect;
using el::Point;

// What one window's hit tests read.
struct HitView {
  std::span<const commit::FlatNode> nodes;
  const window_state::PaintedInput* painted = nullptr;
  float scale = 1.0f;  // device pixels per point
  // One flag per flat node, set inside the topmost modal subtree; absent
  // without a modal.
  const std::vector<std::uint8_t>* modal = nullptr;
  std::function<bool(std::uint32_t)> is_exiting;         // empty: nothing leaves
  std::function<bool(NodeId)> retained;                  // the node has retained state; empty: none has
  // The link of the node's text under the point, by its index; empty: texts have no links.
  std::function<std::optional<std::uint32_t>(std::uint32_t, Point)> link_at;
  std::function<bool(std::uint32_t)> is_focusable;
  // The window's virtual stacks by key path; absent: the view has none.
  const runtime::virtual_list::VirtualStacks* stacks = nullptr;
  // The rows the selection keeps for its ends outside their stacks' windows;
  // absent where the window keeps none.
  selection::rows::KeptStore* kept_rows = nullptr;
  // What a virtual stack's row builder reads, to build a row that is not
  // built; empty: rows are not built from this view.
  std::function<el::HandlerStates()> handler_states;
};

namespace hit {

// Node `i` of the view; a position past the list stops the program.
const commit::FlatNode& node_at(const HitView& v, std::uint32_t i);

// Not exiting, not hidden, and inside the modal mask when there is one.
bool eligible(const HitView& v, std::uint32_t node);
bool is_pointer_target(const commit::FlatNode& n);
// Selectable text that a press may select: not excluded, not a text field.
bool is_selectable_text(const commit::FlatNode& n);

bool node_contains(const HitView& v, std::uint32_t node, Point p);
bool keyed_rect_contains(const HitView& v, NodeId id, const Rect& rect, Point p);
// The point in the node's own unscaled coordinates, origin at its top-left.
Point to_local(const HitView& v, std::uint32_t node, Point p);
// The node's rectangle and the point, both in the node's drawing space.
std::pair<Rect, Point> layer_local(const HitView& v, std::uint32_t node, Point p);
// The window bounding box of a rectangle in the drawing space of node `id`.
Rect layer_rect_to_window(const HitView& v, NodeId id, const Rect& rect);

std::optional<std::uint32_t> topmost_at(const HitView& v, Point p);
// The node of the topmost hit region under the point, whatever its state;
// none when nothing is there or that region's node is not in the list.
std::optional<std::uint32_t> region_at(const HitView& v, Point p);
std::optional<std::uint32_t> press_target_at(const HitView& v, Point p);
std::optional<std::uint32_t> editable_target(const HitView& v, std::uint32_t node);
std::optional<std::uint32_t> find_by_key(const HitView& v, std::string_view key);

struct LiveNode {
  bool eligible = false;
  std::uint32_t node = 0;
};
std::optional<LiveNode> find_live_by_key(const HitView& v, std::string_view key);

struct HelpHit {
  std::uint32_t node = 0;
  std::array<std::uint64_t, 2> payload{};
};
std::optional<HelpHit> help_region_at(const HitView& v, Point p);

}  // namespace hit
}  // namespace kelp::input
