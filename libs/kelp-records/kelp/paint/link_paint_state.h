#pragma once
// Which of a text's links the pointer and the focus are on: what input knows of
// a text's links and paint shows in their looks.

#include <cstddef>
#include <optional>

namespace kelp::paint {

// Which of a text's links the pointer and the focus are on.
struct LinkPaintState {
  std::optional<std::size_t> hovered;
  bool pressed = false;
  std::optional<std::size_t> focused;
};

}  // namespace kelp::paint
