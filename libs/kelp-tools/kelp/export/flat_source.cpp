/*
 * Copies a window's committed nodes, with their styles and rectangles, into the form the static
 * export walks. Order and parent indices carry over unchanged, so a mask indexed by node still
 * fits the result.
 */
#include "kelp/export/flat_source.h"

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/leaving.h"
#include "kelp/runtime/runtime.h"

namespace kelp::export_ {

namespace {

// The layout slot must belong to the given store, as the style is looked up there. Whether the
// node is leaving is not known here; the caller fills that in.
SourceNode source_node(const commit::FlatNode& n, const kelp_layout::store::LayoutStore& store) {
  return {
      .parent = n.parent,
      .key_path = n.key_path,
      .key = n.key.copy(),
      .role = n.role,
      .text = n.text,  // a hidden secure text is already its mask here
      .has_edit = static_cast<bool>(n.edit),
      .paint = commit::paint_of(n),
      .visual = {.label = n.visual ? n.visual->label : std::nullopt,
                 .heading_level = n.visual ? n.visual->access.level : std::nullopt,
                 .hidden = n.visual && n.visual->access.hidden},
      .style = store.node(n.layout_slot).style.expand(),
      .rect = {.left = n.rect.x0, .top = n.rect.y0, .right = n.rect.x1, .bottom = n.rect.y1},
      // A hidden element is not shown, so the page leaves it out too.
      .excluded = n.hidden,
  };
}

}  // namespace

Source from_flat(const FlatInputs& in) {
  Source out{.nodes = {}, .mask = in.mask};
  out.nodes.reserve(in.nodes.size());
  for (std::uint32_t i = 0; i < in.nodes.size(); ++i) {
    SourceNode n = source_node(in.nodes[i], in.store);
    // An empty function can't be called, so it is tested first and then means that nothing leaves.
    n.leaving = in.is_exiting && in.is_exiting(i);
    out.nodes.push_back(std::move(n));
  }
  return out;
}

// The callback refers to the runtime but is used up before from_flat returns, so the result does
// not hold on to it.
Source runtime_source(const runtime::Runtime& rt) {
  return from_flat({.nodes = rt.nodes,
                    .store = rt.layout_store,
                    .mask = rt.input.modal,
                    .is_exiting = [&rt](std::uint32_t i) { return runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i); }});
}

}  // namespace kelp::export_
