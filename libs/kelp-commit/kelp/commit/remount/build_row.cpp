/*
 * Runs a row builder under the scope key hashed from stack path and row key, then sets the row key
 * on the result before its subtree is checked for repeated sibling keys.
 */
#include "kelp/commit/remount/build_row.h"

#include <string>

#include "kelp/commit/memo_scope.h"
#include "kelp/text/hash.h"

namespace kelp::commit::remount {

std::uint64_t row_scope_id(std::string_view stack_path, std::string_view row_key) {
  text::KeyHasher h;
  h.write_str(stack_path);
  h.write_str(row_key);
  const std::uint64_t key = h.finish();
  // A hash of 0 becomes 1, so no row gets scope key 0.
  return key == 0 ? 1 : key;
}

el::El build_row(const el::VirtualRows& rows, const el::HandlerStates& states, std::string_view stack_path,
                 std::string_view row_key, std::uint64_t index, std::vector<DuplicateKey>* duplicates) {
  el::El row = memo_scoped(row_scope_id(stack_path, row_key), [&] { return rows.row_view_fn(states, index); });
  row.set_key(std::string(row_key));
  // A row that passes skips the path string and the rename pass.
  if (subtree_check(row)) return row;
  std::string path(stack_path);
  path.append("/").append(row_key);
  std::vector<DuplicateKey> found = duplicate_key_error(row, path);
  if (duplicates) {
    for (DuplicateKey& d : found) duplicates->push_back(std::move(d));
  } else if (!found.empty()) {
    dedupe_keys(found);
  }
  return row;
}

}  // namespace kelp::commit::remount
