#pragma once
// The window's text rendering mode, taken into its text context once per
// frame when the host wrote a different one (`text::set_render_mode` says
// what each mode switches). A handler's transaction may switch it too; the
// later of the two holds until the other changes.

#include <cstdint>

namespace kelp::runtime {

class Runtime;

// The mode of a window that declares none.
inline constexpr std::uint8_t kDefaultTextRenderMode = 1;

void apply_text_render_mode(Runtime& rt);

}  // namespace kelp::runtime
