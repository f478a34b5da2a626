#include "kelp/runtime/text_render_mode.h"

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {

void apply_text_render_mode(Runtime& rt) {
  const std::uint8_t mode = rt.text_render_mode;
  if (mode == kNoTextRenderMode || mode == rt.applied_text_render_mode || !rt.text_cx) return;
  rt.applied_text_render_mode = mode;
  // Every glyph is drawn anew with the new switches.
  if (text::set_render_mode(*rt.text_cx, mode)) rt.needs_commit = true;
}

}  // namespace kelp::runtime
