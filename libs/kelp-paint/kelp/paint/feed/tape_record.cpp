/*
 * Writes one frame to the tape: the drawn rectangle and opacity of each on-screen node that has a
 * key or a visual label. The tape stays locked from the pause check to the frame's end.
 */
#include "kelp/paint/feed/tape_record.h"

#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/visual.h"

namespace kelp::paint::feed {
namespace {

const std::optional<std::string>* visual_name(const commit::FlatNode& n) {
  const el::VisualRecord* v = n.visual_record();
  return v && v->label ? &v->label : nullptr;
}

std::string_view tape_label(const commit::FlatNode& n) {
  if (const std::optional<std::string>* name = visual_name(n)) return **name;
  if (n.key) return *n.key;
  return n.key_path;
}

// A node beyond the end of the flags counts as drawn.
bool drawn(const build::PaintTables& tables, std::size_t i) {
  return i >= tables.on_screen.size() || tables.on_screen[i] != 0;
}

}  // namespace

void record_tape_frame(rewind::SharedTape& tape, std::span<const commit::FlatNode> nodes,
                       const build::PaintTables& tables, double time, std::array<float, 2> viewport) {
  auto held = tape->lock();
  // Tested before the frame begins, so a paused tape gains no empty frame.
  if (held->paused) return;
  held->begin_frame(time, viewport);
  const std::size_t n = nodes.size();
  // When the tables' lengths differ from the node count, the frame is still begun and ended, but
  // holds no nodes.
  if (n != 0 && tables.drawn_rect.size() == n && tables.states.size() == n) {
    for (std::size_t i = 0; i < n; ++i) {
      const commit::FlatNode& node = nodes[i];
      if (!node.key && !visual_name(node)) continue;
      if (!drawn(tables, i)) continue;
      const build::DrawnRect& r = tables.drawn_rect[i];
      held->record(node.id, tape_label(node), rewind::tape_values(r.x, r.y, r.w, r.h, tables.states[i].opacity));
    }
  }
  held->end_frame();
}

}  // namespace kelp::paint::feed
