#pragma once
// The sink a window's painted frames fill: under its lock, the frame's flat
// nodes and viewport and a generation that counts the frames put in it.

#include <array>
#include <cstdint>
#include <mutex>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/snapshot_sink.h"

namespace kelp::commit {

struct FrameSnapshot {
  std::uint64_t generation = 0;  // 0: no frame yet
  FlatList nodes;
  std::array<float, 2> viewport{};
};

class FrameSnapshotSink final : public runtime::SnapshotSink {
 public:
  // Replaces the held frame with a copy of `nodes` and `viewport`.
  void fill(const FlatList& nodes, std::array<float, 2> viewport);
  // A copy of the last frame put in.
  FrameSnapshot read() const;

 private:
  mutable std::mutex lock_;
  FrameSnapshot frame_;
};

}  // namespace kelp::commit
