#include "kelp/runtime/reads/read_service.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/image_aspect.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

bool ReadService::any_queued(const Runtime& rt) { return !rt.layout_reads.reads.empty(); }

bool ReadService::selection_moved(Runtime& rt) {
  if (!rt.layout_reads.answers.contains(kSelectionKey) || !scene_.selection_rects) return false;
  return rects_moved(scene_.selection_rects(), *rt.layout_reads.selection_rects);
}

bool ReadService::answer_queries(Runtime& rt) {
  scene_.window_width = rt.viewport[0];
  scene_.window_height = rt.viewport[1];
  ReadState state{.reads = rt.layout_reads,
                  .index = rt.key_index,
                  .installed_stamp = stamp_of(rt.commit_generation, rt.nodes),
                  .installed = rt.nodes,
                  .scene = scene_};
  return layout_read::answer_queries(state, std::nullopt, std::nullopt, false);
}

bool ReadService::aspect_changed(Runtime& rt) {
  return image_sizes_ && !commit::image_aspect::refresh(rt.nodes, *image_sizes_).empty();
}

}  // namespace kelp::runtime
