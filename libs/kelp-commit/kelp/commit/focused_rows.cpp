/*
 * Finds, for each virtual stack, the key of the row that leads to the focused node, and stores it
 * in the stack's state. focused_row_keys cuts the stack's path off the focused path; a stack that
 * the focus does not lie under loses its key. With the focused node in the flat list, the row
 * comes from walking up the parents, otherwise from matching the remaining path against the
 * stack's row keys.
 */
#include "kelp/commit/focused_rows.h"

#include <algorithm>
#include <string_view>

#include "kelp/commit/flat_node.h"

namespace kelp::commit {
namespace {

// `path` continues `prefix` after a "/"; the rest after it.
std::optional<std::string_view> below(std::string_view path, std::string_view prefix) {
  // The size test turns away `prefix` itself and a bare trailing slash, and keeps the index into
  // `path` in range.
  if (path.size() <= prefix.size() + 1 || !path.starts_with(prefix) || path[prefix.size()] != '/') return std::nullopt;
  return path.substr(prefix.size() + 1);
}

// The slash after the key decides: `r70/field` starts with `r7` but names `r70`.
bool names_row(std::string_view rest, std::string_view key) {
  return rest == key || (rest.starts_with(key) && rest.size() > key.size() && rest[key.size()] == '/');
}

// The focused node is built: the stack's child on the way up is the row.
void from_node(runtime::virtual_list::VirtualStackState& state, std::string_view stack, const FlatList& nodes,
               std::size_t focused) {
  std::size_t at = focused;
  while (nodes[at].parent) {
    const std::size_t parent = *nodes[at].parent;
    if (nodes[parent].key_path == stack) {
      state.focused_row_key = nodes[at].key.copy();
      return;
    }
    at = parent;
  }
}

// The focused row is not built: the row is read from the key path.
void from_path(runtime::virtual_list::VirtualStackState& state, std::string_view rest) {
  // A remembered key that still fits wins before the row keys are searched, so it stays even when
  // the list does not hold it.
  if (state.focused_row_key && names_row(rest, *state.focused_row_key)) return;
  const auto& keys = state.list.row_keys;
  const auto it = std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return names_row(rest, k); });
  state.focused_row_key = it == keys.end() ? std::nullopt : std::optional<std::string>(*it);
}

}  // namespace

void focused_row_keys(runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes,
                      const std::optional<std::string>& focused) {
  if (stacks.empty()) return;
  std::optional<std::size_t> node;
  if (focused)
    if (const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const FlatNode& n) { return n.key_path == *focused; });
        it != nodes.end())
      node = static_cast<std::size_t>(it - nodes.begin());
  for (auto& [path, state] : stacks) {
    const auto rest = focused ? below(*focused, path) : std::nullopt;
    if (!rest) {
      state.focused_row_key.reset();
      continue;
    }
    if (node) from_node(state, path, nodes, *node);
    else from_path(state, *rest);
  }
}

}  // namespace kelp::commit
