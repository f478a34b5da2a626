/*
 * Flattens an element tree into a list of nodes, lays the tree out with the box layout engine, and
 * gives each node its rectangle in the root's coordinates. The list is in pre-order, a parent
 * before its children, and both later steps depend on this: add_to rebuilds the subtrees from it,
 * and lay_out adds up positions in one pass. Nodes refer to their parent by index, which stays
 * valid while the vector grows.
 */
#include "kelp/export/el_source.h"

#include <array>
#include <string>
#include <vector>

#include "box_layout/node_tree.h"
#include "kelp/el/visual.h"

namespace kelp::export_ {

namespace {

struct Flattening {
  Source source;
};

// An element without a key is named by its place among its siblings: the third child of a keyless
// root is "#0/#2", and with key "a" it would be "#0/a".
std::string key_path(const el::El& e, const std::string* parent_path, std::size_t index) {
  const std::string own = e.key() ? *e.key() : "#" + std::to_string(index);
  return parent_path ? *parent_path + "/" + own : own;
}

// A border that takes room in layout widens the style's borders.
void apply_layout_border(const el::PaintProps& p, box_layout::Style& style) {
  const el::Decoration* d = p.decoration.get();
  if (d == nullptr || !d->border_in_layout) return;
  const auto [top, right, bottom, left] =
      d->per_side ? d->side_widths : std::array<float, 4>{p.border_width, p.border_width, p.border_width, p.border_width};
  // Sets all four borders, replacing what the style had. The order changes here: the widths come
  // as top, right, bottom, left, the rectangle takes left, right, top, bottom.
  style.border = {box_layout::Length::points(left), box_layout::Length::points(right), box_layout::Length::points(top),
                  box_layout::Length::points(bottom)};
}

// A hidden secure text is exported as its mask, as the commit shows it.
el::Rc<el::TextBody> shown_text(const el::El& e) {
  el::Rc<el::TextBody> text = e.text_record();
  // The same text is later passed to the measure function, so the box is sized for the mask.
  if (text && text->secure && !text->revealed) text.make_mut().mask_secure();
  return text;
}

void flatten(const el::El& e, std::optional<std::uint32_t> parent, std::size_t index, Flattening& out) {
  const auto at = static_cast<std::uint32_t>(out.source.nodes.size());
  SourceNode n;
  n.parent = parent;
  n.key_path = key_path(e, parent ? &out.source.nodes[*parent].key_path : nullptr, index);
  n.key = e.key();
  n.role = e.role();
  n.text = shown_text(e);
  n.has_edit = e.edit() != nullptr;
  n.paint = e.paint();
  n.visual.label = e.label();
  if (const el::VisualRecord* v = e.visual()) {
    n.visual.heading_level = v->access.level;
    n.visual.hidden = v->access.hidden;
  }
  // An excluded element still gets a node and is passed to the layout engine with the rest.
  n.excluded = e.flags().hidden;
  n.style = e.style().expand();
  // Has to follow the expanded style, which would otherwise overwrite the borders.
  apply_layout_border(n.paint, n.style);
  out.source.nodes.push_back(std::move(n));
  for (std::size_t i = 0; i < e.children().size(); ++i) flatten(e.children()[i], at, i, out);
}

// Adds the subtree of node `i` to the engine's tree, children first.
box_layout::NodeId add_to(box_layout::NodeTree& tree, const Flattening& f, std::size_t i, std::size_t& next,
                          const TextMeasureFor& measure, std::vector<box_layout::NodeId>& ids) {
  // `next` is the first node not yet added. With parents none, 0, 1, 0, node 0 takes node 1, which
  // takes node 2; node 3 does not belong to 1, so control returns to 0, which takes it. `i` is a
  // copy, so passing `next` for both arguments is sound.
  next = i + 1;
  std::vector<box_layout::NodeId> children;
  while (next < f.source.nodes.size() && f.source.nodes[next].parent == i)
    children.push_back(add_to(tree, f, next, next, measure, ids));
  const SourceNode& n = f.source.nodes[i];
  box_layout::MeasureFn fn = n.text && measure ? measure(*n.text) : box_layout::MeasureFn{};
  ids[i] = tree.add(n.style, std::move(children), std::move(fn));
  return ids[i];
}

}  // namespace

Source lay_out(const el::El& root, float width, float height, const TextMeasureFor& measure) {
  Flattening f;
  flatten(root, std::nullopt, 0, f);
  box_layout::NodeTree tree;
  std::vector<box_layout::NodeId> ids(f.source.nodes.size());
  std::size_t next = 0;
  const box_layout::NodeId root_id = add_to(tree, f, 0, next, measure, ids);
  box_layout::compute_root_layout(tree, root_id,
                                  {box_layout::AvailableSpace::definite(width), box_layout::AvailableSpace::definite(height)});
  for (std::size_t i = 0; i < f.source.nodes.size(); ++i) {
    SourceNode& n = f.source.nodes[i];
    const box_layout::Layout& l = tree.layout(ids[i]);
    // The engine's location is relative to the parent, whose rectangle is already final because it
    // comes earlier in the list. A parent at left 10 and a child at 5 give 15.
    const NodeRect origin = n.parent ? f.source.nodes[*n.parent].rect : NodeRect{};
    const float left = origin.left + l.location.x, top = origin.top + l.location.y;
    n.rect = {.left = left, .top = top, .right = left + l.size.width, .bottom = top + l.size.height};
  }
  // A member of a local is not moved implicitly on return; without the move the whole node list
  // would be copied.
  return std::move(f.source);
}

}  // namespace kelp::export_
