#include "kelp/commit/road.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/path_lookup.h"
#include "kelp/el/text_body.h"
#include "kelp/el/virtual_rows.h"
#include "kelp/el/visual.h"

namespace kelp::commit {
namespace {

// What the partial roads cannot bring up to date sends the commit down the full
// road: a fill element's style and a picture's aspect ratio come from the flatten, and
// so does the style of a box limited to the room beside its anchor (the layout writes
// the limit into the window's layout store, and only a flatten gives the box its own
// style back). Every other anchored box is placed afresh by the layout each road runs.
bool node_blocks_partial(const FlatNode& n) {
  const el::VisualRecord* v = n.visual_record();
  return v && (v->pre_fill || (v->anchor.key && v->anchor.size_limit != 0) || v->image_aspect);
}

// A virtual stack's node carries the growth motion of its rows, which every virtual
// stack declares.
bool marks_virtual_stack(const FlatNode& n) { return n.visual && n.visual->growth.has_value(); }

const FlatNode* resolve(std::string_view path, const FlatList& nodes, const PathMap& paths, const IdMap& ids) {
  const std::optional<std::size_t> at = find_path(path, nodes, paths, ids);
  return at ? &nodes[*at] : nullptr;
}

// Nothing outside the retained tree keeps a partial road from being taken.
bool same_window(const RoadFacts& f) {
  const bool blocked = f.answers_changed || f.tx_reset || !f.partial_ok;
  return !blocked && f.scale_unchanged && f.environment_unchanged && !f.playground;
}

}  // namespace

Road choose_road(const RoadFacts& f) {
  if (f.relayout_asked) return same_window(f) && f.store_matches && f.nodes_relayout_ok ? Road::Relayout : Road::Full;
  const bool remount = same_window(f) && f.has_stacks && !f.list_empty && f.store_matches && f.nodes_remount_ok &&
                       f.stacks_qualify && !f.stacks_nested;
  return remount ? Road::Remount : Road::Full;
}

bool node_facts_matter(const RoadFacts& f) {
  return same_window(f) && f.store_matches && (f.relayout_asked || (f.has_stacks && !f.list_empty));
}

bool nodes_allow_relayout(const FlatList& nodes) { return std::none_of(nodes.begin(), nodes.end(), node_blocks_partial); }

bool nodes_allow_remount(const FlatList& nodes) {
  return std::none_of(nodes.begin(), nodes.end(), [](const FlatNode& n) {
    return node_blocks_partial(n) || (n.text && (n.text->live_source || n.text->secure));
  });
}

bool stacks_nested(const runtime::virtual_list::VirtualStacks& stacks) {
  for (const auto& [path, s] : stacks)
    for (const auto& [other, o] : stacks)
      if (other.size() > path.size() + 1 && other.starts_with(path) && other[path.size()] == '/') return true;
  return false;
}

bool stacks_qualify(const runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes, const PathMap& paths,
                    const IdMap& ids) {
  return std::all_of(stacks.begin(), stacks.end(), [&](const auto& e) {
    const auto& [path, s] = e;
    if (!s.builder || s.builder->row_count != s.list.row_count()) return false;
    const FlatNode* stack = resolve(path, nodes, paths, ids);
    if (!stack || !marks_virtual_stack(*stack)) return false;
    const FlatNode* viewport = resolve(s.list.viewport_key, nodes, paths, ids);
    return viewport && viewport->visual && viewport->visual->scrolls() && !marks_virtual_stack(*viewport);
  });
}

}  // namespace kelp::commit
