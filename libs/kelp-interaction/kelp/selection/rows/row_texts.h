#pragma once
// Reading a row's element tree for its selectable texts, and cutting the
// selected part out of one of them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/selection/rows/row_text.h"
#include "kelp/window_state/selected_text.h"

namespace kelp::selection::rows {

// What a row walk is given besides the row element.
struct RowWalk {
  std::string_view list_key;
  std::string_view row_key;
  std::uint64_t row = 0;
  std::optional<std::string_view> scope;  // the stack's selection scope
  bool hidden = false;  // the stack yields no texts
};

// Appends one record per selectable text of the row (not hidden, no edit
// state, marked selectable, not secure) and one per `on_copy` handler
// outside hidden parts. The lists are not cleared.
void row_texts(const el::El& row, const RowWalk& walk, std::vector<RowText>& texts,
             std::vector<RowCopyHandler>& handlers);

// Key path relative to `base`: empty for the base itself, the rest after
// "base/" below it, else the whole path.
std::string relative_to(std::string_view path, std::optional<std::string_view> base);

// The piece of a record for [start, end): its copyable text (empty for a
// secure text or a cut off character boundaries) and whether the range covers
// the text's whole content.
el::SelectedPiece piece_of_row_text(const RowText& t, std::uint64_t start, std::uint64_t end, std::optional<std::string_view> base);

}  // namespace kelp::selection::rows
