#pragma once
// The rows a stack's window stretches over: rows that hold an end of the text
// selection are kept by the selection (their texts outlive their elements);
// when a window comes within two viewport extents of one, it takes the row in,
// so the selection's end is built again while it is near. While such a row
// stays outside the window, every view step builds it and records its texts
// afresh, so the selection reads what the row holds now.

#include <string_view>

#include "kelp/commit/kept_rows_port.h"
#include "kelp/el/el.h"
#include "kelp/runtime/virtual/stack_state.h"
#include "kelp/selection/rows/row_text.h"
#include "kelp/selection/rows/row_texts.h"

namespace kelp::runtime::commit_driver {

// The keys the selection keeps of each stack join the stack's rows to keep (the
// rows the last paint showed), once each; a stack the selection keeps nothing of
// (or no selection store) keeps only those.
void pin_selection_rows(virtual_list::VirtualStacks& stacks, const selection::rows::KeptStore* kept);

// The rows the selection keeps of the stack at `stack_path`; none without a
// store or when it keeps nothing of that stack.
selection::rows::KeptRows* kept_rows_of(selection::rows::KeptStore* kept, std::string_view stack_path);

// Whether the selection keeps the row keyed `row_key`.
bool keeps_row(const selection::rows::KeptRows& kept, std::string_view row_key);

// Replaces the texts and copy handlers kept for the row `walk` names by those
// `row` holds now. The row's records keep their place among the other rows'.
void record_kept_row(selection::rows::KeptRows& kept, const el::El& row, const selection::rows::RowWalk& walk);

// The view step's port to the rows the selection keeps, over the window's
// store of them; a window without a store keeps none.
class SelectionRows final : public commit::KeptRowsPort {
 public:
  explicit SelectionRows(selection::rows::KeptStore* kept) : kept_(kept) {}
  const std::vector<std::string>* keys(std::string_view stack_path) override;
  void record(const el::El& row, const commit::KeptRowPlace& place) override;

 private:
  selection::rows::KeptStore* kept_;
};

}  // namespace kelp::runtime::commit_driver
