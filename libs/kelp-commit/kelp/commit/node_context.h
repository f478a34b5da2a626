#pragma once
// What a flat node inherits from the tree above it.

#include <optional>

#include "kelp/el/text_style.h"

namespace kelp::commit {

// A record a node inherits from the tree above it: the text styles its
// descendants start from. Compared by value.
struct NodeContext {
  std::optional<el::TextStyle> text_style;
  std::optional<el::TextStyle> second_style;
  bool operator==(const NodeContext&) const = default;
};

}  // namespace kelp::commit
