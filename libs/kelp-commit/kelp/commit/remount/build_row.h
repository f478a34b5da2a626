#pragma once
// Building one row of a virtual stack with a row builder: the builder runs under the
// row's memo scope key, the row gets its row key, and repeated sibling keys inside it
// are renamed and reported. The measure pass of the full view step and the remount
// build rows through this one function, so a row's memo scope is the same in both.

#include <cstdint>
#include <string_view>
#include <vector>

#include "kelp/commit/sibling_keys.h"
#include "kelp/el/el.h"

namespace kelp::commit::remount {

// The memo scope key of a stack's row: never 0, the same for the same pair in every run.
std::uint64_t row_scope_id(std::string_view stack_path, std::string_view row_key);

// The builder's element for row `index`, keyed `row_key`. Repeated keys inside it are
// appended to `duplicates` when given, else written once per key path to standard error.
el::El build_row(const el::VirtualRows& rows, const el::HandlerStates& states, std::string_view stack_path,
                 std::string_view row_key, std::uint64_t index, std::vector<DuplicateKey>* duplicates);

}  // namespace kelp::commit::remount
