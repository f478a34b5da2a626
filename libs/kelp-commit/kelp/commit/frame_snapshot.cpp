#include "kelp/commit/frame_snapshot.h"

#include <utility>

namespace kelp::commit {

void FrameSnapshotSink::fill(const FlatList& nodes, std::array<float, 2> viewport) {
  // Copied before the lock is taken, so that a reader waits for the swap alone;
  // the frame it replaces is released after the lock.
  FlatList copy = nodes;
  {
    const std::lock_guard guard(lock_);
    std::swap(frame_.nodes, copy);
    frame_.viewport = viewport;
    ++frame_.generation;
  }
}

FrameSnapshot FrameSnapshotSink::read() const {
  const std::lock_guard guard(lock_);
  return frame_;
}

}  // namespace kelp::commit
