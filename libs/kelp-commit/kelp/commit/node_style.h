#pragma once
// Adjustments the flatten makes to a node's layout style.

#include "kelp/el/paint.h"
#include "kelp_layout/style/convert.h"

namespace kelp::commit::node_style {

using kelp_layout::style::Style;

// Border widths brought to whole device pixels: each side at least one device
// pixel when not 0, and a width within 1/64 of a whole pixel counts as that
// pixel. The per-side widths of the decoration when it has them, else the
// uniform width. A compact style whose four widths come out 0 is left alone.
void snap_borders(Style& style, const el::Decoration* decoration, float uniform_width, float scale);

// The style of a fill element: its max sizes become its sizes, it grows and
// shrinks equally from a zero basis (when its main-axis max size is auto).
Style fill_style(const Style& style, bool parent_row);

// Like `Style::fit_scroll_content` for one of several children of a
// horizontally scrolling viewport: an auto width becomes content-sized
// without a min-width.
void fit_scroll_content_loose(Style& style, bool align_end);

}  // namespace kelp::commit::node_style
