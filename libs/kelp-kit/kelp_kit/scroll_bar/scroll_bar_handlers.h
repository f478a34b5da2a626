#pragma once
// How a scroll bar follows its viewport and the pointer. Each writes only the
// bar's live cells and its own state, so the window repaints without
// rebuilding the view.

#include <optional>
#include <string>

#include "kelp/el/handler_args.h"
#include "kelp/el/handlers.h"
#include "kelp/runtime/tx.h"
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

namespace kelp_kit {

// The viewport's report after a paint: geometry, thumb motion, visibility.
void scroll_bar_report(ScrollBarState& s, const kelp::el::ScrollReport& report, bool auto_hide);

// The pointer in the scroll area (none: it left).
void scroll_bar_pointer(ScrollBarState& s, std::optional<kelp::el::Point> local);

struct ScrollDragTarget {
  std::string key_path;    // the viewport's, for scroll requests
  bool track_jumps = false;  // a press on the track moves the thumb there
};

// A drag that began on the bar: the thumb follows the pointer, or a press on
// the track pages towards it, repeating while held.
void scroll_bar_drag(ScrollBarState& s, kelp::el::DragRecord& drag, kelp::runtime::Tx& tx,
                     const ScrollDragTarget& target);

// The thumb's width and colour for the pointer and the drag, at its current length.
void scroll_bar_restyle_thumb(ScrollBarState& s);

// Shows the bar now and fades it after the idle delay; visible until `deadline`.
void scroll_bar_reveal(ScrollBarState& s, double deadline);

}  // namespace kelp_kit
