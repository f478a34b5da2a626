#pragma once
// Rows of a virtual stack built off screen for their texts: once for a
// collection, or kept while an end of the selection lies in them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/states.h"
#include "kelp/input/hit.h"
#include "kelp/runtime/virtual/stack_state.h"
#include "kelp/selection/rows/row_text.h"

namespace kelp::selection::rows {

// What row work reads: the live nodes, the stacks, the states the row
// builders take, and the kept rows it may change.
struct RowsCx {
  const input::HitView& v;
  const runtime::virtual_list::VirtualStacks& stacks;
  // What row builders are called with; none where no row is built (the ends are live).
  std::optional<el::HandlerStates> states;
  KeptStore& kept;
};

// Key path of the selection scope that holds the stack's element; none when
// the element is not live or no scope holds it.
std::optional<std::string> list_scope(const RowsCx& cx, std::string_view list_key);

// Appends the texts and copy handlers of row `row`, built by the stack's row
// builder (or taken from the children it holds aside) and dropped again.
// Nothing for a missing stack or a row past the end.
void extract_row(const RowsCx& cx, std::string_view list_key, std::uint64_t row, std::vector<RowText>& texts,
                 std::vector<RowCopyHandler>& handlers);

// Keeps row `row` of a stack: its key joins the kept keys once, and its texts
// are extracted unless some are kept already. Nothing for a row inside the
// built window, past the end, or of a missing stack.
void keep_row(const RowsCx& cx, std::string_view list_key, std::uint64_t row);

}  // namespace kelp::selection::rows
