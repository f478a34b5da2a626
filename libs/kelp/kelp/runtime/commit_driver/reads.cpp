#include "kelp/runtime/commit_driver/reads.h"

#include "kelp/commit/layout/visual_rect.h"
#include "kelp/selection/marks.h"
#include "kelp/selection/rects.h"

namespace kelp::runtime::commit_driver {
namespace {

// Before a first layout there is no scale yet; 1 keeps the division sound.
float usable(float scale) { return scale > 0 ? scale : 1.0f; }

}  // namespace

runtime::ReadScene read_scene(const commit::ScrollStates& scrolls, const float& scale) {
  runtime::ReadScene scene{.scroll_offset = [&scrolls](commit::NodeId id) -> std::optional<runtime::ScrollOffset> {
    const auto found = scrolls.find(id);
    if (found == scrolls.end()) return std::nullopt;
    return runtime::ScrollOffset{.x = found->second.x.offset, .y = found->second.y.offset};
  }};
  // What an anchored node is placed against: its anchor as shown, or as laid out for a
  // read in the content's coordinates.
  scene.visual_rect = [&scrolls](std::span<const commit::FlatNode> nodes, std::uint32_t i, bool scrolled) {
    return scrolled ? commit::scroll::visual_rect(nodes, i, scrolls) : nodes[i].rect;
  };
  text_reads(scene, scale);
  return scene;
}

void text_reads(runtime::ReadScene& scene, const float& scale) {
  scene.range_rects = [&scale](std::span<const commit::FlatNode> nodes, std::uint32_t node, std::uint32_t start,
                               std::uint32_t end) {
    std::vector<el::Rect> out;
    selection::range_rects({.nodes = nodes, .scale = usable(scale)}, node, start, end, out);
    return out;
  };
  scene.anchor_rect = [&scale](const kelp_layout::KeyIndex* index, std::span<const commit::FlatNode> nodes,
                               std::string_view key) {
    return links::anchor_rect(usable(scale), nodes, index, std::nullopt, key);
  };
}

}  // namespace kelp::runtime::commit_driver
