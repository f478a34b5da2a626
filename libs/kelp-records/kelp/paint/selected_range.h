#pragma once
// A byte range of the text selection inside one node: what the selection hands
// the paint pass to highlight.

#include <cstdint>

namespace kelp::paint {

// A byte range of the text selection inside one node.
struct SelectedRange {
  std::uint64_t node = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

}  // namespace kelp::paint
