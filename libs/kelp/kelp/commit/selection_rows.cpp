/*
 * Gives every virtual stack the row keys the selection keeps for it, matching the two stores by
 * the stack's path.
 */
#include "kelp/commit/selection_rows.h"

namespace kelp::commit {
namespace {

const selection::rows::KeptRows* kept_of(const selection::rows::KeptStore* kept, std::string_view path) {
  if (kept == nullptr) return nullptr;
  const auto found = kept->find(path);
  return found != kept->end() ? &found->second : nullptr;
}

}  // namespace

void pin_selection_rows(runtime::virtual_list::VirtualStacks& stacks, const selection::rows::KeptStore* kept) {
  for (auto& [path, state] : stacks) {
    if (const selection::rows::KeptRows* rows = kept_of(kept, path)) {
      state.list.pinned_keys = rows->keys;
    } else {
      // Without this, rows pinned by an earlier call would stay pinned after the selection let
      // them go.
      state.list.pinned_keys.clear();
    }
  }
}

}  // namespace kelp::commit
