#pragma once
// The frame's layout reads over the runtime's installed nodes: the registered reads
// answered again each frame while the frame driver allows, with the runtime's key index;
// and the layout changes each paint, and each move of the window, queues for the
// elements that watch their own rectangle.

#include "kelp/pixels/image_sizes.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/reads/layout_reads.h"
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
  // Image boxes that take their picture's ratio: true when a ratio became known or
  // changed in the window's picture sizes (each such node then holds the new ratio).
  bool aspect_changed(Runtime& rt) override;
  bool collect_changes(Runtime& rt, bool silent, bool drawn) override;
  bool set_window_origin(Runtime& rt, float x, float y) override;
  // The picture sizes the aspect watch reads; none: no ratio ever changes.
  void watch_images(pixels::ImageSizes* sizes) { image_sizes_ = sizes; }
  // The indices of the nodes with a layout-change handler, in list order, kept while
  // the runtime's node list stands.
  std::span<const std::uint32_t> watchers(const Runtime& rt);

 private:
  // The scene with the runtime's current window size.
  const ReadScene& sized_scene(const Runtime& rt);

  ReadScene scene_;
  pixels::ImageSizes* image_sizes_ = nullptr;
  KeptNodes watchers_{layout_read::watches_layout};
};

}  // namespace kelp::runtime
