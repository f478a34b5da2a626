#pragma once
// The frame's layout reads over the runtime's installed nodes: the registered reads
// answered again each frame while the frame driver allows, with the runtime's key index.

#include "kelp/runtime/reads/read_scene.h"
#include "kelp/runtime/services.h"

namespace kelp::runtime {

class ReadService final : public LayoutReadService {
 public:
  // `scene` supplies what the reads need beyond the nodes; its window size is taken
  // from the runtime's viewport on every pass.
  explicit ReadService(ReadScene scene = {}) : scene_(std::move(scene)) {}

  bool any_queued(const Runtime& rt) override;
  bool selection_moved(Runtime& rt) override;
  bool answer_queries(Runtime& rt) override;
  bool aspect_changed(Runtime& rt) override;

 private:
  ReadScene scene_;
};

}  // namespace kelp::runtime
