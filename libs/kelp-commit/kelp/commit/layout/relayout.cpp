/*
 * Runs the layout engine over the store and carries the result into the flat nodes. The aspect and
 * anchor rules only restyle records in the store, so a rule that reports a change is followed by
 * another layout, at most three in all. Aspect fits read box sizes from the store, while anchor
 * limits read the rectangles of placed nodes and so must follow the first write-back. Texts are
 * laid out last, at widths that no later rule can change.
 */
#include "kelp/commit/layout/relayout.h"

#include <algorithm>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/layout/text_measure.h"
#include "kelp/commit/layout/visual_rect.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/visual.h"
#include "kelp/text/layout.h"
#include "kelp_layout/anchor/place.h"
#include "kelp_layout/tree.h"

namespace kelp::commit::relayout {
namespace {

box_layout::Size<box_layout::AvailableSpace> available(const Window& w) {
  // The width is definite in both modes, so a root that follows its content still wraps its texts
  // at the window's width.
  return {box_layout::AvailableSpace::definite(w.width),
          w.height_from_content ? box_layout::AvailableSpace::max_content()
                                : box_layout::AvailableSpace::definite(w.height)};
}

void lay_out(const Inputs& in, LayoutStore& store, std::uint32_t root, std::span<const FlatNode> nodes) {
  NodeTextMeasure measure(store, nodes, in.text, in.window.scale);
  // The tree holds the address of `measure`, which is therefore declared first and outlives it.
  kelp_layout::tree::LayoutTree tree(store, &measure);
  tree.compute_root(root, available(in.window));
}

void place(Inputs& in, const LayoutStore& store, std::span<FlatNode> nodes, std::span<const std::uint32_t> anchored,
           const std::optional<TextLay>& lay_now, std::vector<TextWidth>& texts) {
  write_back(in.ids, store, nodes, in.window.width, in.window.height, in.scroll_states, anchored, lay_now, texts);
}

}  // namespace

void restyle(LayoutStore& store, std::span<const FlatNode> nodes, std::uint32_t flat, Style style) {
  const std::uint32_t slot = nodes[flat].layout_slot;
  store.set_style(slot, std::move(style));
  // The store climbs by slot, but parents are known by flat index: each step goes from slot to
  // flat node to the parent's slot, and kNoIndex ends the climb at the root.
  store.clear_cache_upwards(slot, [&](std::uint32_t s) {
    const std::optional<std::uint32_t> parent = nodes[store.flat_index(s)].parent;
    return parent ? nodes[*parent].layout_slot : kelp_layout::store::kNoIndex;
  });
}

RuleNodes rule_nodes(std::span<const FlatNode> nodes) {
  RuleNodes rules;
  // By reference, not by index: the pass reads one pointer of each node.
  for (const FlatNode& n : nodes) {
    if (!n.visual) continue;
    const el::VisualRecord& v = *n.visual;
    const auto i = static_cast<std::uint32_t>(&n - nodes.data());
    if (v.aspect_fit) rules.aspect_fitted.push_back(i);
    if (i > 0 && v.anchor.key) {
      rules.anchored.push_back(i);
      if (v.anchor.size_limit == 1) rules.size_limited.push_back(i);
    }
  }
  return rules;
}

// Every box is read from the same layout, as the tree is laid out again only after the loop: a
// fitted node inside another is sized from the room it had before the outer one changed.
bool fit_aspects(LayoutStore& store, std::span<const FlatNode> nodes, std::span<const std::uint32_t> fitted) {
  bool any = false;
  for (const std::uint32_t i : fitted) {
    const AspectFit& fit = *nodes[i].visual->aspect_fit;
    const kelp_layout::store::NodeLayout& l = store.node(nodes[i].layout_slot).layout;
    std::optional<Style> style = expand_scaled(fit.style, fit.ratio, l.width, l.height);
    if (!style) continue;
    restyle(store, nodes, i, std::move(*style));
    any = true;
  }
  return any;
}

// Needs `rect` and `frame` from a write-back. With an anchor from 52 to 500 in a window 600 high
// and a gap of 4, a popover 120 high below it is limited to 87, while one 80 high keeps its size.
bool limit_anchored(const Inputs& in, LayoutStore& store, std::span<const FlatNode> nodes,
                    std::span<const std::uint32_t> limited) {
  bool any = false;
  for (const std::uint32_t i : limited) {
    const FlatNode& n = nodes[i];
    const kelp_layout::anchor::AnchorSpec& spec = n.visual->anchor;
    const std::optional<std::uint32_t> anchor = find_anchor(nodes, i, *spec.key);
    if (!anchor) continue;
    auto shown = [&](std::uint32_t j) {
      return in.scroll_states != nullptr ? scroll::visual_rect(nodes, j, *in.scroll_states) : nodes[j].rect;
    };
    Rect rect = shown(*anchor);
    // The floor keeps the scale above zero for a box scaled down to nothing.
    const float s = std::max(kelp_layout::anchor::effective_scale(nodes, i), 0.001f);
    if (s != 1.0f) rect = kelp_layout::anchor::resolve(nodes, *anchor, rect, shown);
    const std::optional<float> limit = kelp_layout::anchor::fit_limit(spec, rect, n.frame.width, n.frame.height, s,
                                                                      in.window.width, in.window.height);
    if (!limit) continue;
    // Starts from the style in the store, so a size that `fit_aspects` set earlier is kept beside
    // the new limit.
    Style style = store.node(n.layout_slot).style.clone();
    const bool vertical = spec.side == kelp_layout::anchor::kTop || spec.side == kelp_layout::anchor::kBottom;
    if (vertical) {
      style.set_max_height(box_layout::Length::points(*limit));
    } else {
      style.set_max_width(box_layout::Length::points(*limit));
    }
    restyle(store, nodes, i, std::move(style));
    any = true;
  }
  return any;
}

void lay_texts(const Inputs& in, std::span<const TextWidth> texts, std::span<FlatNode> nodes) {
  const std::uint64_t epoch = text::current_layout_epoch(in.text);
  // Read once: a write through a node might otherwise be taken to change them.
  text::TextCx& cx = in.text;
  const float scale = in.window.scale;
  for (const TextWidth& t : texts) {
    // Notes are indices into the list they were taken from; with another list they could name the
    // wrong node.
    if (t.node >= nodes.size()) base::fatal("text layout: a noted text is beyond the list");
    text_layout::layout_node_if_changed(cx, nodes[t.node], t.width, scale, epoch);
  }
}

Laid run(Inputs& in, LayoutStore store, std::uint32_t root, FlatList nodes) {
  const RuleNodes rules = rule_nodes(nodes);
  // An empty list has no root slot to lay out, yet the write-back below still runs and empties the
  // id index.
  if (!nodes.empty()) {
    lay_out(in, store, root, nodes);
    if (fit_aspects(store, nodes, rules.aspect_fitted)) lay_out(in, store, root, nodes);
  }
  if (in.layout_node_count) *in.layout_node_count = nodes.size();
  // A layout is final once no box is left to limit beside its anchor: the write-back
  // then lays each text out while it has the node at hand. Before that, it notes them.
  // The epoch is read after the last layout, as the text pass after it would.
  const auto lay_now = [&] {
    return TextLay{.cx = in.text, .scale = in.window.scale, .epoch = text::current_layout_epoch(in.text)};
  };
  std::vector<TextWidth> texts;
  bool noted = !rules.size_limited.empty();
  place(in, store, nodes, rules.anchored, noted ? std::nullopt : std::optional(lay_now()), texts);
  if (limit_anchored(in, store, nodes, rules.size_limited)) {
    lay_out(in, store, root, nodes);
    place(in, store, nodes, rules.anchored, lay_now(), texts);
    // The second placement has laid the texts out, and the notes of the first hold widths from a
    // layout that is now replaced.
    noted = false;
  }
  if (noted) lay_texts(in, texts, nodes);
  return {std::move(store), std::move(nodes)};
}

}  // namespace kelp::commit::relayout
