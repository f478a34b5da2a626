/*
 * Settles the keyboard focus on the runtime's installed node list in three passes: owners that
 * left give the focus back, an open modal pulls it inside, and a delegating scope hands it to a
 * preferred element. A later pass reads the rt.focused_key the earlier one left, so their order
 * matters. The passes share the focus_returns stack: modal_focus pushes an owner's entry, and
 * focus_return pops it once that owner's path is no longer in the list.
 */
#include "kelp/runtime/focus_carry/focus.h"
#include "kelp/input/focusable.h"

#include <algorithm>

#include "kelp/commit/flat_tree.h"
#include "kelp/commit/node_paint.h"
#include "kelp/input/node_facts.h"
#include "kelp/pointer/press_upkeep.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/tab_order.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::focus_carry {
namespace {


// Skips set_focus when the key is unchanged, and passes the current focus_visible back in with a
// move.
void move_focus(runtime::Runtime& rt, std::optional<std::string> key) {
  if (key != rt.focused_key) focus::set_focus(rt, std::move(key), rt.key_state.focus.focus_visible);
}

// A missing mask or an index past its end counts as outside the modal.
bool in_modal(const runtime::Runtime& rt, std::size_t i) {
  const auto& mask = rt.input.modal;
  return mask && i < mask->size() && (*mask)[i] != 0;
}

// While a modal is open the focus stays inside it; opening one remembers
// where the focus was, for when it closes.
void modal_focus(runtime::Runtime& rt, commit::apply::ApplyState& st) {
  const auto modal = rt.key_state.focus.active_modal;
  if (!modal) return;
  const commit::FlatList& nodes = rt.nodes;
  const std::string owner = nodes.at(*modal).key_path;
  const std::optional<std::size_t> f = rt.focused_key ? commit::index_of_path(nodes, *rt.focused_key) : std::nullopt;
  // An inert focused node counts as outside, so the focus is moved off it.
  const bool focus_inside = f && !nodes[*f].inert && in_modal(rt, *f);
  // One entry per owner: later commits with the same modal open find it and leave its return key
  // alone.
  const bool known = std::any_of(st.focus_returns.begin(), st.focus_returns.end(),
                                 [&](const commit::apply::FocusReturn& e) { return e.owner == owner; });
  if (!known) {
    // When the focus is already inside the modal as it opens, the current key is no place to
    // return to, so the key from the last commit is used.
    std::optional<std::string> back = focus_inside ? st.focus_at_last_commit : rt.focused_key;
    st.focus_returns.push_back({.owner = owner, .return_key = std::move(back)});
    // Opening a modal forgets the press in progress: what it began completes nothing.
    pointer::forget_press(rt);
  }
  if (focus_inside) return;
  const std::vector<std::uint32_t> order = focus::tab_order(rt);
  // With an empty tab order the modal's own path takes the focus.
  move_focus(rt, order.empty() ? owner : nodes.at(order.front()).key_path);
}

// The nearest ancestor of node `i` that is a focus scope.
std::optional<std::size_t> scope_of(const commit::FlatList& nodes, std::size_t i) {
  // The walk starts at the parent, so a scope node is not its own scope.
  for (auto p = nodes[i].parent; p; p = nodes.at(*p).parent)
    if (nodes[*p].interaction && nodes[*p].interaction->focus_scope != 0) return *p;
  return std::nullopt;
}

// Focus inside a delegating scope moves on to the scope's preferred element.
void delegate_focus(runtime::Runtime& rt) {
  const commit::FlatList& nodes = rt.nodes;
  if (!rt.focused_key || nodes.empty()) return;
  const auto f = commit::index_of_path(nodes, *rt.focused_key);
  // An edit field or an already preferred element keeps the focus.
  if (!f || nodes[*f].edit || prefers_focus(nodes[*f])) return;
  const auto scope = scope_of(nodes, *f);
  if (!scope || nodes[*scope].interaction->delegate_focus == 0) return;
  for (std::size_t c = 0; c < nodes.size(); ++c) {
    // Comparing nearest scopes leaves out candidates that sit in a nested scope.
    if (!prefers_focus(nodes[c]) || !takes_focus(nodes[c]) || scope_of(nodes, c) != scope) continue;
    if (!input::is_focusable(rt, static_cast<std::uint32_t>(c))) continue;
    move_focus(rt, nodes[c].key_path);
    return;
  }
}

}  // namespace

bool takes_focus(const commit::FlatNode& n) {
  return (n.interaction && n.interaction->focusable != 0) || input::node_facts::has_focus_entry(n) || n.edit;
}
bool prefers_focus(const commit::FlatNode& n) { return n.interaction && n.interaction->preferred_focus != 0; }

bool eligible(const commit::FlatList& nodes, std::size_t i) {
  const commit::FlatNode& n = nodes.at(i);
  if (n.inert || !(commit::paint_of(n).opacity > 0) || !(n.frame.width > 0) || !(n.frame.height > 0)) return false;
  for (auto p = n.parent; p; p = nodes.at(*p).parent)
    if (!(commit::paint_of(nodes[*p]).opacity > 0)) return false;
  return true;
}

bool inside(std::string_view key, std::string_view owner) {
  return key.starts_with(owner) && (key.size() == owner.size() || key[owner.size()] == '/');
}

void focus_return(const commit::FlatList& nodes, std::vector<commit::apply::FocusReturn>& stack,
                  std::optional<std::string>& focused) {
  while (!stack.empty()) {
    // A live owner on top ends the unwinding, whatever lies below it.
    if (commit::index_of_path(nodes, stack.back().owner)) return;
    commit::apply::FocusReturn top = std::move(stack.back());
    stack.pop_back();
    // Focus on a live element outside the closed owner stays, but the entry is still dropped.
    if (focused && !inside(*focused, top.owner) && commit::index_of_path(nodes, *focused)) continue;
    // The returned key is what the next entry down is tested against, so nested owners that close
    // together unwind step by step.
    if (top.return_key && commit::index_of_path(nodes, *top.return_key)) focused = std::move(top.return_key);
    else focused.reset();
  }
}

void focus_upkeep(runtime::Runtime& rt, commit::apply::ApplyState& st) {
  // Working on a copy means set_focus runs at most once for the whole stack.
  std::optional<std::string> focused = rt.focused_key;
  focus_return(rt.nodes, st.focus_returns, focused);
  move_focus(rt, std::move(focused));
  modal_focus(rt, st);
  delegate_focus(rt);
}

}  // namespace kelp::runtime::focus_carry
