#pragma once
// Reveal: scrolls the nearest vertical and the nearest horizontal scroll container of
// a target just far enough that the target, with its container's reveal margin around
// it, lies in the viewport. Outer containers never move. When the new offset needs
// rows a virtual stack has not built, the frame commits and the target is placed
// again from the new layout, a bounded number of times.

#include <functional>
#include <optional>
#include <vector>

#include "kelp/commit/scroll_requests.h"

namespace kelp::commit::reveal {

// A target's place along one axis of its container's content, and the viewport.
struct Span {
  double start = 0;  // from the content's start, points
  double length = 0;
};
struct Viewport {
  double offset = 0;  // the container's offset now
  double length = 0;  // the viewport's length along the axis
  float margin = 0;   // the container's reveal margin
};

// The offset that brings `target` into `view` by the nearest edge, before clamping to
// the range: unchanged when the target with its margins is in view or covers the
// whole viewport. The margin never exceeds half of the room the target leaves.
double nearest_edge(Span target, Viewport view);

// The offset that puts the centre of `target` at the centre of `view`, before clamping to
// the range's end; a target taller than the viewport starts at its top.
double centred(Span target, Viewport view);

// Reveals the element `request.key` names under its scope (else the places of the text
// anchor of that key), by the nearest edge or centred, below the headers stuck at the
// top of its container; a target inside a stuck header that is in view moves nothing. With `motion_off` (reduced motion, an instant frame, a request that does not
// animate) the container jumps; otherwise it starts at most two viewports away and its
// settle spring carries it to the new place.
// The reveal stays in `pending` for its vertical container, replacing the one there,
// marked to follow the container's end when it landed there in a container that sticks
// to its end.
void apply_request(scroll_requests::ScrollPort& port, const scroll_requests::RevealRequest& request,
                   bool motion_off, std::vector<runtime::scroll_requests::RevealRecord>* pending = nullptr);

// After a commit, every pending reveal brings its target into view again where the
// layout now puts it: a container whose settle spring runs gets a new spring target,
// another jumps. True when an offset jumped.
bool correct_pending(scroll_requests::ScrollPort& port,
                     const std::vector<runtime::scroll_requests::RevealRecord>& pending);

// Whether `record` stays pending: while its container's settle spring runs, or while
// something inside the container still moves (`animating`, by the container's index)
// and the target still lies directly in it.
bool keep_pending(scroll_requests::ScrollPort& port, const runtime::scroll_requests::RevealRecord& record,
                  const std::function<bool(std::uint32_t)>& animating);

}  // namespace kelp::commit::reveal
