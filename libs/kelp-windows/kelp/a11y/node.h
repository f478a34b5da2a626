#pragma once
// One accessibility node of a window: what a screen reader learns of one
// element (role, name, value, states, scroll values, bounds in window points,
// the actions it may ask for) or of one line of its text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/a11y/role.h"
#include "kelp/el/a11y_attrs.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime
namespace kelp::commit {
struct FlatNode;
}  // namespace kelp::commit

namespace kelp::a11y::node {

enum class Action : std::uint8_t {
  click, focus, show_context_menu, expand, collapse, increment, decrement, set_value, replace_selected_text,
  set_text_selection, scroll_into_view, scroll_up, scroll_down, scroll_left, scroll_right, set_scroll_offset,
};

using el::Toggled;
using el::Live;  // a node carries polite or assertive, never off
using el::SortOrder;

// Corners in window points: left, top, right, bottom.
struct Bounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Bounds&) const = default;
};

struct ScrollValue {
  double value = 0, min = 0, max = 0;
  bool operator==(const ScrollValue&) const = default;
};

// A character of a text run node: the run's id and the character's index in it.
struct TextPosition {
  std::uint64_t node = 0;
  std::uint32_t character = 0;
  bool operator==(const TextPosition&) const = default;
};

struct TextSelection {
  TextPosition anchor, focus;
  bool operator==(const TextSelection&) const = default;
};

struct Node {
  Role role = Role::group;
  std::vector<std::uint64_t> children;
  std::optional<std::string> key, name, value, description, placeholder, shortcut, url;
  bool modal = false, read_only = false, disabled = false, clips_children = false;
  std::uint32_t actions = 0;  // one bit per `Action`
  std::optional<std::uint32_t> level, position_in_set, size_of_set;  // level and position zero-based
  std::optional<bool> expanded, selected;
  std::optional<Toggled> toggled;
  std::optional<Live> live;
  std::optional<ScrollValue> scroll_x, scroll_y;
  std::optional<std::array<double, 6>> transform;  // affine a, b, c, d, e, f
  std::optional<Bounds> bounds;
  // Text run nodes: per character its byte length, left edge and advance in points.
  std::vector<std::uint8_t> character_lengths;
  std::vector<float> character_positions, character_widths;
  std::vector<std::uint8_t> word_starts;
  std::optional<TextSelection> text_selection;
  std::optional<std::uint64_t> active_descendant;  // an accessibility id
  std::optional<double> numeric_value, min_numeric_value, max_numeric_value, numeric_value_step;
  bool invalid = false;
  std::optional<SortOrder> sort;

  bool operator==(const Node&) const = default;
  void add(Action a) { actions |= 1u << static_cast<unsigned>(a); }
  bool has(Action a) const { return (actions & (1u << static_cast<unsigned>(a))) != 0; }
};

// Where the tree build placed an element: whether a scroll container lies
// around it. Its layout rectangle is already in the scrolled content's
// coordinates (a scroll moves what is drawn, not the layout), which is where
// its bounds live: the containers' transforms carry the scroll.
struct Item {
  bool has_offset = false;
};

inline constexpr std::size_t kNameLimit = 400;

// Snapped to the 1/32-point grid, halves away from zero.
double snap(double v);

// The facts of the role decision for one flat node.
Facts facts_of(const runtime::Runtime& rt, std::uint32_t index);
// The node's role; none: it is not exposed itself.
std::optional<Role> role_of(const runtime::Runtime& rt, std::uint32_t index);
// The node of flat node `index` with the role `role_of` gave.
Node build(const runtime::Runtime& rt, std::uint32_t index, Role role, const Item& item);
// Appends a trimmed piece to a name, one space between pieces, within the name limit.
void append_name_text(std::string& name, std::string_view piece);

// Facts the tree build shares with the node.
bool is_secure(const runtime::Runtime& rt, std::uint32_t index);
// The element asked to be left out of the tree, with its subtree.
bool hidden_from_access(const commit::FlatNode& n);
bool can_focus(const runtime::Runtime& rt, std::uint32_t index);
// A text field whose edit state can be changed through its binding.
bool is_editable(const runtime::Runtime& rt, std::uint32_t index);
// Not inert, and inside the modal layer when one is open.
bool reachable(const runtime::Runtime& rt, std::uint32_t index);
// Reachable and not disabled.
bool usable(const runtime::Runtime& rt, std::uint32_t index);
// The node's text is wider than its box (pixels against points), or the
// commit cut it to fit; false without a laid-out text.
bool text_cut(const runtime::Runtime& rt, const commit::FlatNode& n);
// Some ancestor marks its descendants as selectable items.
bool in_selection_container(const runtime::Runtime& rt, const commit::FlatNode& n);
// The element opens a modal layer.
bool modal_marker(const commit::FlatNode& n);
// The flat node that the element's active-descendant reference names; none
// when it names nothing or a node on its way out.
std::optional<std::uint32_t> active_descendant(const runtime::Runtime& rt, std::uint32_t index);
// The scroll offset of a container as it moves its children: scaled by the node's paint scale.
std::array<float, 2> own_offset(const runtime::Runtime& rt, std::uint32_t index);

}  // namespace kelp::a11y::node
