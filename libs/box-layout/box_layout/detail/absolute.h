#pragma once
// Absolutely positioned boxes: laid out by their containing block (the padding box of
// the nearest positioned ancestor, or the root's), at their insets or, where both
// insets of an axis are auto, at their static position.

#include <vector>

#include "box_layout/detail/resolve.h"

namespace box_layout::detail {

// A containing block: the padding box, relative to the border box of the node that
// lays the box out.
struct ContainingBlock {
  Point<float> origin;
  Size<float> size;
};

// Lays out `child` in `cb`; `parent_origin` is where the child's parent's border box lies
// in the same coordinates (the stored location is relative to the parent). Fixed boxes
// inside the child are appended to `escaped`, relative to the same coordinates.
void layout_absolute_child(Tree& tree, NodeId child, const ContainingBlock& cb, const StaticPosition& static_position,
                           Point<float> parent_origin, std::vector<EscapedBox>& escaped);

// Whether a box is the containing block of its absolutely positioned descendants.
inline bool is_positioned(const Style& s) { return s.position != Position::Static; }

// Takes over the escaped boxes of a child placed at `at`, relative to this node.
inline void adopt_escaped(std::vector<EscapedBox>& into, std::vector<EscapedBox>& from, Point<float> at) {
  for (EscapedBox& e : from) {
    e.parent_origin.x += at.x;
    e.parent_origin.y += at.y;
    e.static_position.at.x += at.x;
    e.static_position.at.y += at.y;
    into.push_back(e);
  }
  from.clear();
}

// The padding box of a node of border-box `size`.
inline ContainingBlock padding_box(const BoxModel& b, Size<float> size) {
  return {{b.border.left, b.border.top},
          {max0(size.width - b.border.left - b.border.right), max0(size.height - b.border.top - b.border.bottom)}};
}

// A container's last step: lays out the boxes (its own absolutely positioned children
// and those its children handed up) whose containing block it is, and hands the rest
// up in `out.escaped`.
void finish_absolutes(Tree& tree, const Style& style, const ContainingBlock& cb, std::vector<EscapedBox>& pending,
                      LayoutOutput& out);

}  // namespace box_layout::detail
