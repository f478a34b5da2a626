#pragma once
// The caret of an editable text node and the area the platform's input method places
// its cursor at: shown while the field has the keyboard focus and can take it, unless its
// control record says it does not take the focus itself (and no editor driving the field
// asks for the caret anyway), or an outgoing copy of the field is still on screen.

#include <optional>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/paint_state.h"

namespace kelp::paint::build {

struct ImeArea {
  float x = 0, y = 0, w = 0, h = 0;  // points
  bool operator==(const ImeArea&) const = default;
};

struct CaretInputs {
  std::optional<std::string_view> focused_key;
  Vec4 device_box;  // x0, y0, x1, y1
  float node_scale = 1;
  float device_scale = 1;
  bool snap = false;
  bool inside_modal = true;  // the node lies in the subtree input is restricted to
  bool leaving = false;      // the node plays its exit
  // A leaving copy of the same field (an exit ghost with its key path) can still be
  // seen: the caret waits until it is gone.
  bool outgoing_copy_shows = false;
  // The field's horizontal scroll as the last paint left it, points (single-line fields).
  float field_scroll = 0;
};

struct CaretStep {
  std::optional<Vec4> caret;  // x, y, width, height, device pixels
  std::optional<ImeArea> ime;
};

// The node's caret, and the input-method area it reports unless the field is secure.
CaretStep caret_of(const commit::FlatNode& node, const CaretInputs& in);

// The input-method area of an input-method target that shows no caret: its box in
// points, while it is shown, inside the modal subtree and not leaving. It only fills an
// area that no earlier node of the frame reported.
std::optional<ImeArea> ime_target_area(const commit::FlatNode& node, const CaretInputs& in);

}  // namespace kelp::paint::build
