#pragma once
// The selection's text across the rows of a virtual stack: live texts, the
// rows inside the window through their nodes, and the rows outside it
// through their kept texts or built for the occasion, in document order.
// The joined text is capped at 4 MiB and at most 10,000 rows are built per
// collection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/selection/rows/points.h"
#include "kelp/window_state/selected_text.h"

namespace kelp::selection::rows {

inline constexpr std::uint64_t kCopyLimit = 4'194'304;
inline constexpr std::uint64_t kRowBuildLimit = 10'000;

// Appends the separator (when given) and the piece while they fit in
// `limit` bytes: a separator that does not fit whole is left out, a piece
// that does not fit is cut at the last character boundary that does. True
// when the limit was reached.
bool append_capped(std::string& text, std::string_view piece, std::optional<char> separator, std::uint64_t limit);

// The selection's pieces and joined text; the pieces' key paths relative to
// node `base` when given. None without a selection, a scope, the stack it
// needs, or any text.
std::optional<el::SelectedText> collect(const RowsCx& cx, const window_state::SelectionState& s,
                                    std::optional<std::uint32_t> base = std::nullopt);

// What copying puts on the clipboard when the selection needs the rows: the
// collected text, or what an `on_copy` handler around both ends makes of it;
// `cut` when the collected text stopped at a limit before the selection's end.
struct CopiedText {
  std::string text;
  bool cut = false;
};
std::optional<CopiedText> selection_copy(const RowsCx& cx, const window_state::SelectionState& s);
std::optional<std::string> selection_text(const RowsCx& cx, const window_state::SelectionState& s);

}  // namespace kelp::selection::rows
