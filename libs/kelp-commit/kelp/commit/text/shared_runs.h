#pragma once
// A node whose text is a piece of a text shaped once for several nodes finds its piece
// in the shared shaping by binary search instead of shaping its text again.

#include <optional>

#include "kelp/commit/text/body_layout.h"
#include "kelp/text/strip.h"

namespace kelp::commit::text_layout {

struct SharedPiece {
  base::Rc<text::ShapedStrip> runs;  // its layout is the whole text's
  float width = 0;                   // points
};

// The body's piece of its shared runs; none when the body has none, or its entry is
// missing or the last one, or the piece there is not exactly the body's text (the
// node is then measured on its own).
std::optional<SharedPiece> shared_piece(TextCx& cx, const BodyInputs& in);

}  // namespace kelp::commit::text_layout
