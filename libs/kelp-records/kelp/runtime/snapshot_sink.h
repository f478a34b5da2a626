#pragma once
// A frame-snapshot sink: a shared handle a handler gives its window through
// `Tx::snapshot_sink`, into which every painted frame of the window then puts
// a copy of its committed nodes and its viewport for a reader on another
// thread. Here it is only the handle; the commit's records fill it
// (kelp/commit/frame_snapshot.h).

namespace kelp::runtime {

class SnapshotSink {
 public:
  virtual ~SnapshotSink() = default;
};

}  // namespace kelp::runtime
