/*
 * Focus is held as a key path and looked up by linear search, so it does not depend on node
 * indices, which differ between trees. Before the apply the node must also be eligible and
 * focusable; the later return of focus asks just whether the path exists.
 */
#include "kelp/commit/apply/focus.h"

#include <algorithm>

namespace kelp::commit::apply {
namespace {

std::optional<std::size_t> find_path(const FlatList& nodes, std::string_view path) {
  const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const FlatNode& n) { return n.key_path == path; });
  if (it == nodes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - nodes.begin());
}

bool focusable(const FlatNode& n) { return (n.interaction && n.interaction->focusable != 0) || n.edit; }

}  // namespace

bool eligible(const FlatList& nodes, std::size_t i) {
  const FlatNode& n = nodes.at(i);
  // The negated comparisons also turn away NaN, which `<= 0` would let through.
  if (n.inert || !(n.props.opacity > 0) || !(n.frame.width > 0) || !(n.frame.height > 0)) return false;
  for (auto p = n.parent; p; p = nodes.at(*p).parent)
    if (!(nodes[*p].props.opacity > 0)) return false;
  return true;
}

bool carry_focus(const FlatList& new_nodes, std::optional<std::string>& focused) {
  if (!focused) return false;
  if (const auto i = find_path(new_nodes, *focused); i && eligible(new_nodes, *i) && focusable(new_nodes[*i]))
    return false;
  focused.reset();
  return true;
}

bool inside(std::string_view key, std::string_view owner) {
  // "a/b" lies inside "a", "ab" does not; the size test first keeps the index in range.
  return key.starts_with(owner) && (key.size() == owner.size() || key[owner.size()] == '/');
}

void focus_return(const FlatList& nodes, std::vector<FocusReturn>& stack, std::optional<std::string>& focused) {
  while (!stack.empty()) {
    // Unwinding stops at the topmost owner still present, so entries below it stay.
    if (find_path(nodes, stack.back().owner)) return;
    FocusReturn top = std::move(stack.back());
    stack.pop_back();
    // Focus that already moved to a present node elsewhere is kept, and the entry is dropped.
    if (focused && !inside(*focused, top.owner) && find_path(nodes, *focused)) continue;
    if (top.return_key && find_path(nodes, *top.return_key)) focused = std::move(top.return_key);
    else focused.reset();
  }
}

}  // namespace kelp::commit::apply
