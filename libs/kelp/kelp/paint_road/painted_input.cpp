/*
 * Copies the finished paint tables into the form input reads, replacing the previous frame's
 * contents.
 */
#include "kelp/paint_road/painted_input.h"

namespace kelp::paint_road {

namespace {

// The build's rectangles hold (x0, y0, x1, y1) in their four lanes.
commit::Rect rect_of(const render::Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

}  // namespace

void publish_input(const paint::PaintTables& tables, std::span<const commit::FlatNode> nodes, input::PaintedInput& out) {
  out.index.clear();
  // Maps each id to its position in nodes, so the map fits only this list; a repeated id keeps its
  // last position.
  for (std::uint32_t i = 0; i < nodes.size(); ++i) out.index[nodes[i].id] = i;
  out.hit_regions.clear();
  // The order must stay as painted and no entry may be dropped, because the hit_count values below
  // count entries from the front of this list.
  for (const paint::HitRegion& h : tables.regions.hits) out.hit_regions.push_back({.id = h.node, .rect = rect_of(h.rect)});
  out.help_regions.clear();
  for (const paint::HelpRegion& h : tables.regions.help) {
    out.help_regions.push_back({.rect = rect_of(h.rect),
                                .id = h.node,
                                .hit_count = static_cast<std::uint32_t>(h.hits_before),
                                .payload = {static_cast<std::uint64_t>(h.kind), h.sub_index}});
  }
  out.drop_zones.clear();
  for (const paint::DropTarget& d : tables.regions.drops) {
    out.drop_zones.push_back(
        {.rect = rect_of(d.rect), .id = d.node, .hit_count = static_cast<std::uint32_t>(d.hits_before)});
  }
}

}  // namespace kelp::paint_road
