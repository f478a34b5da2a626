#pragma once
// What the static export reads of one laid-out node, and the element record
// it makes of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "box_layout/style.h"
#include "kelp/el/paint.h"
#include "kelp/el/rc.h"
#include "kelp/el/text_body.h"
#include "kelp/export/css_values.h"

namespace kelp::export_ {

// The accessibility side of a node.
struct Visual {
  std::optional<std::string> label;
  std::optional<std::uint32_t> heading_level;
  std::optional<std::string> link_target;
  bool hidden = false;  // hidden from assistive technology
};

// Absolute laid-out rectangle, in points.
struct NodeRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
};

// One node of a laid-out tree in depth-first order; a parent comes before
// its children.
struct SourceNode {
  std::optional<std::uint32_t> parent;
  std::string key_path;
  std::optional<std::string> key;  // the element's own key
  std::string_view role;
  el::Rc<el::TextBody> text;
  bool has_edit = false;  // text inputs
  el::PaintProps paint;
  Visual visual;
  box_layout::Style style;  // expanded
  NodeRect rect;
  bool excluded = false;  // left out of the export with its subtree
  bool leaving = false;   // its exit animation runs
};

// A laid-out tree as the walk reads it.
struct Source {
  std::vector<SourceNode> nodes;
  // One byte per node while a modal layer is up: only nodes marked 1 count.
  std::optional<std::vector<std::uint8_t>> mask;
};

// One exported element, in document order.
struct StaticElement {
  std::string key_path;
  std::string_view tag;
  std::string attributes;  // each with its leading blank
  css::Declarations declarations;
  std::optional<std::string> inner_html;  // text runs or an SVG
  std::uint32_t depth = 0;                // exported elements open around this one
  float width = 0;
  bool has_text = false;
};

}  // namespace kelp::export_
