/*
 * Checks the presses the pointer remembers against a new node list and clears those whose element
 * no longer qualifies. Presses are matched by key path, so an element that merely moved in the
 * tree keeps its press.
 */
#include "kelp/pointer/press_upkeep.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/input/hit.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {

bool field_remains(const commit::FlatList& nodes, std::string_view key) {
  return std::ranges::any_of(nodes, [&](const commit::FlatNode& n) { return n.key_path == key && !n.inert && n.edit; });
}

bool pressable_remains(const commit::FlatList& nodes, std::string_view key) {
  return std::ranges::any_of(
      nodes, [&](const commit::FlatNode& n) { return n.key_path == key && !n.hidden && input::hit::is_pointer_target(n); });
}

}  // namespace

void forget_press(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  ptr.press.reset();
  ptr.press_inside = false;
  ptr.double_press_pending = false;
  ptr.drag_out_armed = false;
  ptr.drag_repeat.reset();
  rt.held_press.reset();
}

void let_go_of_removed(window_state::WindowState& rt, const commit::FlatList& nodes) {
  window_state::PointerState& ptr = rt.input.pointer;
  // The two checks are independent: forget_press does not touch ptr.presses, so a press in a text
  // field has to be cancelled on its own here.
  if (ptr.presses.target && !field_remains(nodes, *ptr.presses.target)) ptr.presses.cancel_target();
  if (ptr.press && !pressable_remains(nodes, ptr.press->key)) forget_press(rt);
}

}  // namespace kelp::pointer
