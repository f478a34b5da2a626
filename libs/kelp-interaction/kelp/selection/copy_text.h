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
#include <string_view>

#include "kelp/selection/selectable.h"

namespace kelp::el {
struct TextBody;
}  // namespace kelp::el

namespace kelp::selection {

// The piece of node `i` for [start, end); its key path relative to `base`
// when `relative` is set.
el::SelectedPiece piece(const input::HitView& v, std::uint32_t i, std::uint64_t start, std::uint64_t end, bool relative,
                    std::uint32_t base);
// The copyable texts of the ranges joined by their separators.
std::string ranges_text(const input::HitView& v, std::span<const SelectedRange> ranges);
// The shared record of the current selection, built once per selection key.
std::shared_ptr<const el::SelectedText> snapshot(const input::HitView& v, window_state::Selection& sel, std::uint64_t generation);
// What copying the selection puts on the clipboard: the joined text, or what
// an `on_copy` handler around the selection makes of it; none with nothing to copy.
std::optional<std::string> selection_text(const input::HitView& v, const window_state::SelectionState& s);

// What goes between the texts of two nodes: a tab when the next begins
// further right on the previous one's line, else a line break unless the
// text so far already ends with one.
std::string_view separator(const input::HitView& v, std::uint32_t previous, std::uint32_t next,
                           std::string_view so_far);
// The text without the copy-excluded ranges that cover its start and its end;
// the whole text when they cover all of it.
window_state::ByteRange content_span(const el::TextBody& body);

window_state::SelectionKey current_key(const window_state::SelectionState& s, std::uint64_t generation);

}  // namespace kelp::selection
