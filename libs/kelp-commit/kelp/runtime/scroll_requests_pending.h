#pragma once
// Requests that keep an element at its place inside its vertical scroll container,
// pending from just before a commit until a scroll by the user or a script, a new
// offset request or reveal clears them, or the paint drops them: the commit's apply
// reads and rewrites them while rows of following stacks change size.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/runtime/tx_requests.h"

namespace kelp::runtime::scroll_requests {

// Where a target inside a row of a virtual stack lies in that row, so that the request
// can place the row while it is not built.
struct RowPart {
  std::string list;     // key path of the virtual stack
  std::string row_key;  // the row element's own key; empty when it has none
  float offset_in_row = 0;  // the target's layout top less the row's
};

struct ScrollRequest {
  std::string target;     // key path of the element kept in place, as captured
  std::string container;  // key path of its nearest vertical scroll container at capture
  std::optional<RowPart> row;
  // A top-sticky element between the target and the container that was stuck at
  // capture: while the request is pending it keeps `sticky_offset` as its inset, so a
  // stuck header stays where it was drawn.
  std::optional<std::string> sticky_key;
  float sticky_offset = 0;  // its drawn top less the container's, in the container's scale
  float relative_top = 0;   // the target's drawn top less the container's, at capture
};

// A reveal that keeps its target in view while what is around it moves: applied again
// after every commit until its container rests, then dropped.
struct RevealRecord {
  std::string key;                   // the request's key
  std::string container;             // key path of the vertical container the reveal moved
  std::optional<std::string> scope;  // the request's scope
  bool centre = false;
  // The reveal landed at the end of a container that sticks to its end: a row the
  // commit adds at the end of that container becomes the target.
  bool bottom_pin = false;
};

struct PendingScroll {
  std::vector<ScrollRequest> requests;
  // At most one per container.
  std::vector<RevealRecord> reveals;
  // Per row of a following stack whose shrink was held: the key path of the
  // scroll target inside that row.
  std::unordered_map<std::uint64_t, std::string> held_targets;
  // The user changed the window's height: the last paint's places were drawn
  // in a viewport that is gone, so the next commit keeps no anchor from them.
  bool anchors_dropped = false;
};

}  // namespace kelp::runtime::scroll_requests
