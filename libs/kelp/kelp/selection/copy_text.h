#pragma once
// The selection as text: the pieces of the selected texts, the text they join
// into (a tab between texts side by side on one line, a line break between
// texts one above the other), the shared record of the current selection,
// and the text that copying puts on the clipboard.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "kelp/selection/selectable.h"

namespace kelp::selection {

// The piece of node `i` for [start, end); its key path relative to `base`
// when `relative` is set.
SelectedPiece piece(const input::HitView& v, std::uint32_t i, std::uint64_t start, std::uint64_t end, bool relative,
                    std::uint32_t base);
// The copyable texts of the ranges joined by their separators.
std::string ranges_text(const input::HitView& v, std::span<const SelectedRange> ranges);
// The shared record of the current selection, built once per selection key.
std::shared_ptr<const SelectedText> snapshot(const input::HitView& v, Selection& sel, std::uint64_t generation);
// What copying the selection puts on the clipboard: the joined text, or what
// an `on_copy` handler around the selection makes of it; none with nothing to copy.
std::optional<std::string> selection_text(const input::HitView& v, const SelectionState& s);

SelectionKey current_key(const SelectionState& s, std::uint64_t generation);

}  // namespace kelp::selection
