#pragma once
// What a window runtime keeps for its text fields between frames.

#include <optional>
#include <string>

#include "kelp/el/handler_args.h"

namespace kelp::fields {

// The caret of the focused text field, in window points.
struct CaretState {
  std::optional<std::string> key;  // the field's key path; none: no caret
  el::Rect rect;
};

struct FieldState {
  // A key or paste edited a field; the frame driver takes it and drops the
  // pending programmatic scroll requests, so the caret's reveal wins.
  bool text_edit = false;
  CaretState caret;
};

}  // namespace kelp::fields
