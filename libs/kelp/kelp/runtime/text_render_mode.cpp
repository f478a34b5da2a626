#include "kelp/runtime/text_render_mode.h"

#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {

void apply_text_render_mode(Runtime& rt) {
  const std::uint8_t mode = rt.text_render_mode;
  if (mode == kNoTextRenderMode || mode == rt.applied_text_render_mode || !rt.text_cx) return;
  rt.applied_text_render_mode = mode;
  text::TextCx& cx = *rt.text_cx;
  cx.adaptive_contrast = mode != 0;
  cx.darken = mode == 0;
  cx.reemit_curves = true;
  cx.hint = true;
  // Every glyph is drawn anew with the new switches.
  rt.needs_commit = true;
}

}  // namespace kelp::runtime
