/*
 * Resolves a key to a row of one virtual stack and works out that row's interval in the viewport's
 * content. reveal_row looks up the stack, find_row tries the possible readings of the key in a
 * fixed order, and names_stack decides whether a prefix of the key names this stack.
 */
#include "kelp/runtime/virtual/reveal.h"

#include "base/fatal.h"
#include "kelp/runtime/virtual/geometry.h"

namespace kelp::runtime::virtual_list {

namespace {

// Whether every "/"-separated component of `names` equals, in order, the next
// component of `key_path` that is not positional ("#..."); components of the
// path left over are not compared.
bool names_stack(std::string_view names, std::string_view key_path) {
  std::size_t at = 0;
  const auto next_named = [&]() -> std::optional<std::string_view> {
    while (at <= key_path.size()) {
      const std::size_t slash = std::min(key_path.find('/', at), key_path.size());
      const std::string_view part = key_path.substr(at, slash - at);
      // Moves past the slash; after the last component `at` exceeds the path's size, which ends
      // the search.
      at = slash + 1;
      if (!part.starts_with('#')) return part;
    }
    return std::nullopt;
  };
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = std::min(names.find('/', from), names.size());
    const std::string_view name = names.substr(from, slash - from);
    const auto component = next_named();
    // For the path "page/#2/list", the names "page/list" match because "#2" is skipped, while
    // "list" alone fails against "page".
    if (!component || *component != name) return false;
    if (slash == names.size()) return true;
    from = slash + 1;
  }
}

std::optional<std::uint64_t> find_row(const VirtualList& list, std::string_view target, std::string_view key_path) {
  if (list.rows.empty()) return std::nullopt;
  if (auto i = list.row_index_for_key(target)) return i;
  // The stack named, then a row key.
  for (std::size_t slash = target.rfind('/'); slash != std::string_view::npos;
       slash = slash == 0 ? std::string_view::npos : target.rfind('/', slash - 1)) {
    // Splits run from the last slash leftwards, so the longest stack name is tried first and row
    // keys that themselves contain slashes are reached later.
    if (!names_stack(target.substr(0, slash), key_path)) continue;
    if (auto i = list.row_index_for_key(target.substr(slash + 1))) return i;
  }
  // A row key, then a path inside the row.
  for (std::size_t slash = target.find('/'); slash != std::string_view::npos; slash = target.find('/', slash + 1)) {
    // Here the shortest prefix wins: "row-7/label/x" tries "row-7" before "row-7/label".
    if (auto i = list.row_index_for_key(target.substr(0, slash))) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<RevealTarget> reveal_row(const VirtualStacks& stacks, std::string_view target_key,
                                       std::string_view stack_key_path) {
  const auto state = stacks.find(stack_key_path);
  if (state == stacks.end()) return std::nullopt;
  const VirtualList& list = state->second.list;
  const auto row = find_row(list, target_key, stack_key_path);
  if (!row) return std::nullopt;
  if (*row >= list.row_count()) base::fatal("virtual row index past the row count");

  const auto o = list.offsets();
  const detail::Geometry g(list, o);
  // An origin of 100 and a start padding of 3 give a base of 103, so a row whose top is 198 starts
  // at 301.
  const float base = list.origin + list.padding_start;
  const float start = base + g.top(*row);
  const float extent = list.row_extent_for_key(list.row_keys[*row]);
  const float content_end = base + g.top(g.n()) + list.padding_end;
  return RevealTarget{list.viewport_key, start, extent, list.viewport_extent, start, extent, content_end};
}

}  // namespace kelp::runtime::virtual_list
