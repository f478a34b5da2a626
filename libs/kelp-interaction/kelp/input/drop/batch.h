#pragma once
// The windowing layer reports a file drag one file at a time; the window host
// gathers the reports, in arrival order, into batches of one kind, so that a
// drag of several files reaches the runtime as one list of paths.

#include <optional>
#include <string>
#include <vector>

#include "kelp/el/shape.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::file_drag {

enum class BatchKind : std::uint8_t { hovered = 0, dropped = 1, cancelled = 2 };

struct FileDragBatch {
  BatchKind kind = BatchKind::hovered;
  std::vector<std::string> paths;  // empty for a cancel
};

// Files one path: joins the last batch when it has the same kind.
void push_path(std::vector<FileDragBatch>& batches, std::string path, bool dropped);
// A cancel is a batch of its own, never merged.
void push_cancel(std::vector<FileDragBatch>& batches);
// Hands the batches, in order, to the runtime's drop entries at point `p`.
void deliver(window_state::WindowState& rt, std::vector<FileDragBatch> batches, std::optional<el::Point> p);

}  // namespace kelp::input::file_drag
