#pragma once
// The window's text rendering mode, taken into its text context once per
// frame when the host wrote a different one: glyphs are hinted (snapped
// vertically) and their curves re-emitted at single precision in every mode;
// mode 0 darkens their stems, any other mode adapts their coverage to their
// colour instead.

#include <cstdint>

namespace kelp::runtime {

class Runtime;

// The mode of a window that declares none.
inline constexpr std::uint8_t kDefaultTextRenderMode = 1;

void apply_text_render_mode(Runtime& rt);

}  // namespace kelp::runtime
