#pragma once
// What a window runtime keeps for its text fields between frames.

namespace kelp::fields {

struct FieldState {
  // A key or paste edited a field; the frame driver takes it and drops the
  // pending programmatic scroll requests, so the caret's reveal wins.
  bool text_edit = false;
};

}  // namespace kelp::fields
