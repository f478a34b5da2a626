/*
 * Carries the selection's kept rows between its store and the stacks of the view step. Going out,
 * the kept keys are merged into each stack's pinned keys, or handed over by `SelectionRows::keys`.
 * Coming back, `SelectionRows::record` walks a built row and swaps its texts and copy handlers
 * into the store. Lookups go by stack path and never add an entry, so a missing store or an
 * unknown stack turns both directions into no-ops.
 */
#include "kelp/runtime/commit_driver/selection_rows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "kelp/commit/key_path.h"

namespace kelp::runtime::commit_driver {
namespace {

// Moves `fresh` in where the first record `in_row` names stood (at the end
// when none did), dropping every record `in_row` names.
template <class Record, class InRow>
void replace_row_records(std::vector<Record>& records, std::vector<Record> fresh, InRow in_row) {
  // The place is taken as an index before the erase, which invalidates iterators. No record ahead
  // of it matches, so the index still fits afterwards: with A B B C and one fresh b for B, `at` is
  // 1, the erase leaves A C and the insert gives A b C.
  const auto first = std::ranges::find_if(records, in_row);
  const std::ptrdiff_t at = first - records.begin();
  std::erase_if(records, in_row);
  records.insert(records.begin() + std::min<std::ptrdiff_t>(at, std::ssize(records)),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

// The kept rows of one stack in a store that may be absent (const or not).
template <class Store>
auto* find_kept_rows(Store* kept, std::string_view stack_path) {
  using Rows = std::conditional_t<std::is_const_v<Store>, const selection::rows::KeptRows, selection::rows::KeptRows>;
  if (kept == nullptr) return static_cast<Rows*>(nullptr);
  const auto found = kept->find(stack_path);
  return found != kept->end() ? &found->second : static_cast<Rows*>(nullptr);
}

}  // namespace

void pin_selection_rows(virtual_list::VirtualStacks& stacks, const selection::rows::KeptStore* kept) {
  // Walks the stacks rather than the store, so a path that only the store knows creates no stack
  // state.
  for (auto& [path, state] : stacks) {
    const selection::rows::KeptRows* rows = find_kept_rows(kept, path);
    if (rows == nullptr) continue;
    std::vector<std::string>& pinned = state.list.pinned_keys;
    for (const std::string& key : rows->keys) {
      if (std::ranges::find(pinned, key) == pinned.end()) pinned.push_back(key);
    }
  }
}

selection::rows::KeptRows* kept_rows_of(selection::rows::KeptStore* kept, std::string_view stack_path) {
  return find_kept_rows(kept, stack_path);
}

bool keeps_row(const selection::rows::KeptRows& kept, std::string_view row_key) {
  return std::ranges::find(kept.keys, row_key) != kept.keys.end();
}

void record_kept_row(selection::rows::KeptRows& kept, const el::El& row, const selection::rows::RowWalk& walk) {
  std::vector<selection::rows::RowText> texts;
  std::vector<selection::rows::RowCopyHandler> handlers;
  selection::rows::row_texts(row, walk, texts, handlers);
  replace_row_records(kept.texts, std::move(texts),
                      [&](const selection::rows::RowText& t) { return t.row_key == walk.row_key; });
  // Texts are matched by row key alone, since `kept` belongs to one stack. Handlers carry a full
  // key path instead, so list "list/a" and row "r7" replace those at or below "list/a/r7".
  std::string row_path(walk.list_key);
  row_path.append("/").append(walk.row_key);
  replace_row_records(kept.handlers, std::move(handlers), [&](const selection::rows::RowCopyHandler& h) {
    return commit::key_path::is_self_or_below(h.key_path, row_path);
  });
}

// Null means nothing is kept for the stack. Otherwise the pointer refers to the store's own list,
// not a copy.
const std::vector<std::string>* SelectionRows::keys(std::string_view stack_path) {
  const selection::rows::KeptRows* rows = kept_rows_of(kept_, stack_path);
  return rows != nullptr ? &rows->keys : nullptr;
}

void SelectionRows::record(const el::El& row, const commit::KeptRowPlace& place) {
  selection::rows::KeptRows* rows = kept_rows_of(kept_, place.stack_path);
  if (rows == nullptr) return;
  record_kept_row(*rows, row,
                  selection::rows::RowWalk{.list_key = place.stack_path,
                                           .row_key = place.row_key,
                                           .row = place.row,
                                           .scope = place.scope,
                                           .hidden = place.hidden});
}

}  // namespace kelp::runtime::commit_driver
