/*
 * Obtains the texts of a stack's row by its number and can store them for later use. extract_row
 * reads them from an element built on the spot or from a parked one; keep_row calls it for rows
 * outside the window and files the results under the row's key.
 */
#include "kelp/selection/rows/extract.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/remount/build_row.h"
#include "kelp/selection/rows/row_texts.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection::rows {

std::optional<std::string> list_scope(const RowsCx& cx, std::string_view list_key) {
  const std::optional<std::uint32_t> list = find_node(cx.v, list_key);
  if (!list) return std::nullopt;
  // The scope is looked up from the stack's own node, and extract_row applies it to the whole row.
  const std::optional<std::uint32_t> scope = scope_node(cx.v, *list);
  if (!scope) return std::nullopt;
  return cx.v.nodes[*scope].key_path;
}

void extract_row(const RowsCx& cx, std::string_view list_key, std::uint64_t row, std::vector<RowText>& texts,
                 std::vector<RowCopyHandler>& handlers) {
  const auto found = cx.stacks.find(list_key);
  if (found == cx.stacks.end()) return;
  const runtime::virtual_list::VirtualStackState& state = found->second;
  if (row >= state.list.row_count()) return;
  const std::string& key = state.list.row_keys[row];
  const std::optional<std::string> scope = list_scope(cx, list_key);
  const RowWalk walk{.list_key = list_key, .row_key = key, .row = row, .scope = scope, .hidden = state.hidden};
  // A builder takes precedence over parked elements: with a builder but no states the row yields
  // nothing, even if it is parked.
  if (state.builder) {
    if (!cx.states) return;
    const el::El built = commit::remount::build_row(*state.builder, *cx.states, list_key, key, row, nullptr);
    row_texts(built, walk, texts, handlers);
  } else if (const auto parked = state.parked.find(row); parked != state.parked.end()) {
    row_texts(parked->second, walk, texts, handlers);
  }
}

void keep_row(const RowsCx& cx, std::string_view list_key, std::uint64_t row) {
  const auto found = cx.stacks.find(list_key);
  if (found == cx.stacks.end()) return;
  const runtime::virtual_list::VirtualList& list = found->second.list;
  // The window is half open: with start 10 and end 20, rows 10 to 19 are skipped as live and row
  // 20 can be kept.
  if ((row >= list.start && row < list.end) || row >= list.row_count()) return;
  const std::string& key = list.row_keys[row];
  KeptRows& kept = cx.kept.try_emplace(std::string(list_key)).first->second;
  std::vector<RowText> texts;
  std::vector<RowCopyHandler> handlers;
  // Keeping a row twice must not duplicate its texts, so extraction runs only while none are
  // stored under its key.
  if (std::ranges::none_of(kept.texts, [&](const RowText& t) { return t.row_key == key; })) {
    extract_row(cx, list_key, row, texts, handlers);
  }
  // The key is recorded once, even for a row that gave no texts.
  if (std::ranges::find(kept.keys, key) == kept.keys.end()) kept.keys.push_back(key);
  std::ranges::move(texts, std::back_inserter(kept.texts));
  std::ranges::move(handlers, std::back_inserter(kept.handlers));
}

}  // namespace kelp::selection::rows
