#include "kelp/text/visual_lines.h"

#include <algorithm>

#include "kelp/text/positions.h"

namespace kelp::text {
namespace {

// Where a line's own text ends: before the line break that ends it (all of
// "\r\n" belongs to the break). A wrapped line's end offset is where the
// next line starts, and a caret there is shown on the next line, so its
// place is before its last cluster, the space it wrapped at. The last line
// ends at its end.
std::uint32_t content_end(const ParaLayout& layout, const Line& line) {
  if (line.reason == BreakReason::end || line.cluster_end == line.cluster_start) return line.text_end;
  if (line.reason == BreakReason::wrapped) return layout.cluster(line.cluster_end - 1).start;
  for (std::uint32_t k = line.cluster_end; k > line.cluster_start; --k) {
    const Cluster& c = layout.cluster(k - 1);
    if ((c.flags & ClusterFlag::newline) != 0) return c.start;
  }
  return line.text_end;
}

std::uint32_t clamped(const ParaLayout& layout, std::uint32_t offset) {
  return std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(layout.text.size()));
}

}  // namespace

std::uint32_t line_edge(const ParaLayout& layout, std::uint32_t offset, bool to_end) {
  if (layout.line_count() == 0) return offset;
  const Line& line = layout.line(caret_position(layout, clamped(layout, offset)).line);
  return to_end ? content_end(layout, line) : line.text_start;
}

std::optional<std::uint32_t> vertical_neighbour(const ParaLayout& layout, std::uint32_t offset, bool down) {
  if (layout.line_count() == 0) return std::nullopt;
  const CaretPosition at = caret_position(layout, clamped(layout, offset));
  if (!down && at.line == 0) return 0;
  const std::uint32_t target = down ? at.line + 1 : at.line - 1;
  if (target >= layout.line_count()) return std::nullopt;
  // The hit test finds the cluster boundary nearest the caret's x; past the
  // end of the line's own text it stays at that end, on the target line.
  return std::min(offset_at(layout, target, at.x), content_end(layout, layout.line(target)));
}

}  // namespace kelp::text
