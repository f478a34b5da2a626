#pragma once
// Cluster and caret positions on the lines of a layout, in visual order, for text that
// mixes left-to-right and right-to-left runs. Coordinates are the layout's (pixels, with
// each line's indent, alignment offset and justification).

#include <cstdint>
#include <functional>

#include "kelp/text/para.h"

namespace kelp::text {

struct ClusterPlace {
  std::uint32_t cluster = 0;
  float x = 0, width = 0;
  bool rtl = false;
};

// Calls `visit` for each cluster of a line from left to right (boxes included, the line
// break excluded).
void visit_clusters(const ParaLayout& layout, const Line& line, const std::function<void(const ClusterPlace&)>& visit);

struct CaretPosition {
  std::uint32_t line = 0;
  float x = 0;
};

// The caret before byte `at`: on the line that holds it (a caret at the end of a wrapped
// line belongs to the next line), at the leading edge of the cluster that starts there
// (its left edge in left-to-right text, its right edge in right-to-left text), or at the
// trailing edge of the cluster that ends there when none starts there.
CaretPosition caret_position(const ParaLayout& layout, std::uint32_t at);

// The cluster boundary nearest to x on a line: the half of a cluster that x falls in
// decides between its start and its end, by the cluster's direction.
std::uint32_t offset_at(const ParaLayout& layout, std::uint32_t line, float x);

}  // namespace kelp::text
