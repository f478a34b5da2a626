#pragma once
// Requests that keep an element at its place inside its vertical scroll container,
// pending from just before a commit until the frame applies them: the commit's apply
// reads and rewrites them while rows of following stacks change size.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelp/runtime/tx_requests.h"

namespace kelp::runtime::scroll_requests {

struct ScrollRequest {
  std::string target;    // key path of the element kept in place (the key as asked when unresolved)
  std::string viewport;  // key path of its vertical scroll container; empty when unresolved
  std::optional<ScrollToKeyRequest> details;  // the handler's request; none when the apply made it
  std::optional<std::string> inner;           // key path of the element as resolved
  float offset = 0;                           // the element's place below the viewport's top, points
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
