#pragma once
// How an overlay takes pointer input.

#include <cstdint>

namespace kelp::windows::overlay {

// Automatic resolves to whole for an interactive overlay, else pass-through.
enum class InputMode : std::uint8_t { Automatic = 0, PassThrough = 1, Regions = 2, Whole = 3 };

inline InputMode resolve_input(InputMode declared, bool interactive) {
  if (declared != InputMode::Automatic) return declared;
  return interactive ? InputMode::Whole : InputMode::PassThrough;
}

}  // namespace kelp::windows::overlay
