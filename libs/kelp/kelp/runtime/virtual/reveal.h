#pragma once
// Revealing a row that may not exist yet: where the row lies in its scroll
// viewport's content, computed from the row offsets, so the viewport can move
// there before the next commit builds the row.

#include <optional>
#include <string>
#include <string_view>

#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::runtime::virtual_list {

// Has the shape of the reveal step's general target, which carries two
// intervals (the element and the part of it to show); for a row both are the
// row itself.
struct RevealTarget {
  std::string viewport_key;
  double start = 0.0;
  double extent = 0.0;
  double viewport_extent = 0.0;
  double focus_start = 0.0;
  double focus_extent = 0.0;
  // The end of the stack's content in the viewport's content.
  double content_end = 0.0;
  bool operator==(const RevealTarget&) const = default;
};

// Whether the stack at `stack_key_path` holds the row `target_key` names, or
// the row the target lies inside: the whole key as a row key, a key naming
// the stack followed by a row key ("page/list/row-7"), or a row key followed
// by a path inside the row ("row-7/label").
std::optional<RevealTarget> reveal_row(const VirtualStacks& stacks, std::string_view target_key,
                                       std::string_view stack_key_path);

}  // namespace kelp::runtime::virtual_list
