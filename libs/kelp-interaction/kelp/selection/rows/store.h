#pragma once
// What a window keeps for the rows of its virtual stacks between frames: the
// visible rows last told to each stack, and each stack's kept rows. The
// window's selection service holds it; `rows_of` finds it.

#include "kelp/runtime/virtual/row_window.h"
#include "kelp/selection/rows/row_text.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection::rows {

struct RowsState {
  runtime::virtual_window::Requested windows;
  KeptStore kept;
};

// A selection service that keeps the rows' state.
class RowsHolder {
 public:
  virtual ~RowsHolder() = default;
  virtual RowsState& rows_state() = 0;
};

// The window's rows state; none when its selection service keeps none.
RowsState* rows_of(window_state::WindowState& rt);
// The same from a window read only: the rows' state belongs to its service.
RowsState* rows_of(const window_state::WindowState& rt);

}  // namespace kelp::selection::rows
