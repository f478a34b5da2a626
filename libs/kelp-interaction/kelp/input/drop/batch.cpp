/*
 * Gathers file-drag reports into ordered batches, then replays them into the drop entries.
 */
#include "kelp/input/drop/batch.h"

#include "kelp/input/drop/drop.h"

namespace kelp::input::file_drag {

void push_path(std::vector<FileDragBatch>& batches, std::string path, bool dropped) {
  const BatchKind kind = dropped ? BatchKind::dropped : BatchKind::hovered;
  // Only the last batch is compared, which keeps arrival order: hover a, hover b, drop a gives
  // hovered {a, b}, then dropped {a}.
  if (!batches.empty() && batches.back().kind == kind) {
    batches.back().paths.push_back(std::move(path));
    return;
  }
  FileDragBatch batch{.kind = kind, .paths = {}};
  batch.paths.push_back(std::move(path));
  batches.push_back(std::move(batch));
}

void push_cancel(std::vector<FileDragBatch>& batches) {
  // Also splits hovers: paths hovered after a cancel start a new batch.
  batches.push_back({.kind = BatchKind::cancelled, .paths = {}});
}

// Takes the batches by value so their paths can be moved out.
void deliver(window_state::WindowState& rt, std::vector<FileDragBatch> batches, std::optional<el::Point> p) {
  for (FileDragBatch& b : batches) {
    switch (b.kind) {
      case BatchKind::hovered: drop::hover_enter(rt, std::move(b.paths), p); break;
      case BatchKind::dropped: drop::drop_files(rt, std::move(b.paths), p); break;
      case BatchKind::cancelled: drop::hover_clear(rt); break;
    }
  }
}

}  // namespace kelp::input::file_drag
