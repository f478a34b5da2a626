/*
 * Plans the accessibility tree from the runtime's flat nodes and turns the plan into nodes to
 * send. build walks the flat nodes once, parents before children, and gives each exposed node an
 * item, an edge from its nearest exposed ancestor and a fingerprint. emit then makes full nodes
 * for the items whose flag is set and adds text runs, links and the tooltip; full_update runs both
 * with every flag set. Items refer to flat nodes by index, so a plan must be emitted against the
 * node list it was built from.
 */
#include "kelp/a11y/tree.h"

#include <algorithm>
#include <iterator>

#include "kelp/a11y/fingerprint.h"
#include "kelp/a11y/text.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/runtime.h"

namespace kelp::a11y::tree {
namespace {

using commit::FlatNode;

// Per flat node during the build: the item its children attach to and
// whether a scroll container lies around them.
struct Scratch {
  std::uint32_t item = 0;
  node::Item place;
  // Once set, it holds for the whole subtree, since a node starts from a copy of its parent's
  // entry.
  bool excluded = false;
};

std::optional<std::uint32_t> focused_index(const runtime::Runtime& rt) {
  if (!rt.focused_key) return std::nullopt;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (rt.nodes[i].key_path == *rt.focused_key) return i;
  }
  return std::nullopt;
}

// Focus can rest on one link inside a text. The stored link index is checked against the current
// links: with 2 links, an index of 2 falls back to the element's own id.
std::uint64_t focus_of(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = rt.nodes[index];
  const std::uint64_t id = element_id(n.id);
  const std::optional<std::uint32_t> link = rt.key_state.focus.focused_link;
  if (link && n.text && *link < n.text->links.size()) return link_id(id, *link);
  return id;
}

// Per node, a hash of every text a name collected from its contents could hold.
std::vector<std::uint64_t> text_signatures(const runtime::Runtime& rt) {
  std::vector<std::uint64_t> acc(rt.nodes.size(), 0);
  // Runs backwards because children follow their parent in the flat list: when node i is reached,
  // its descendants have already folded their hashes into acc[i]. In a chain 0, 1, 2, node 2 folds
  // into 1 and then 1 into 0.
  for (std::size_t i = rt.nodes.size(); i-- > 0;) {
    const FlatNode& n = rt.nodes[i];
    std::uint64_t own = 0;
    // A node that fails this test adds no text of its own, and secure text is never hashed, but
    // what its descendants gathered still passes up to the parent.
    if (!n.hidden && paint_of(n).opacity > 0.01f && !node::hidden_from_access(n) &&
        !node::is_secure(rt, static_cast<std::uint32_t>(i))) {
      if (n.visual && n.visual->label) {
        own = hash_text(*n.visual->label);
      } else if (n.text && !n.edit) {
        own = hash_text(n.text->text);
      }
    }
    acc[i] = combine(own, acc[i]);
    if (n.parent) acc[*n.parent] = combine(acc[*n.parent], acc[i]);
  }
  return acc;
}

// While a modal is open, marks the nodes above its content. They may lie outside the modal but
// must stay exposed, or the content would be excluded along with them.
std::vector<std::uint8_t> modal_ancestors(const runtime::Runtime& rt) {
  std::vector<std::uint8_t> marked(rt.nodes.size(), 0);
  const auto& modal = rt.input.modal;
  if (!modal) return marked;
  for (std::uint32_t i = 0; i < rt.nodes.size() && i < modal->size(); ++i) {
    if ((*modal)[i] == 0) continue;
    // Stops at the first marked ancestor, because the climb that marked it went on to mark
    // everything above it.
    for (std::optional<std::uint32_t> p = rt.nodes[i].parent; p && marked[*p] == 0; p = rt.nodes[*p].parent) {
      marked[*p] = 1;
    }
  }
  return marked;
}

// Judges the node by itself; build adds what it inherits from its parent. The opacity limit is
// inclusive: 0.01 is left out, 0.0101 is kept.
bool left_out(const runtime::Runtime& rt, std::uint32_t i, const std::vector<std::uint8_t>& marked) {
  const FlatNode& n = rt.nodes[i];
  if (n.hidden || paint_of(n).opacity <= 0.01f || node::hidden_from_access(n)) return true;
  if (rt.motion) {
    const std::int32_t presence = rt.motion->presence_state(n.id).first;
    if (presence < 0 || presence == kelp_motion::Leaving) return true;
  }
  const auto& modal = rt.input.modal;
  if (modal) {
    const bool inside = i < modal->size() && (*modal)[i] != 0;
    if (!inside && marked[i] == 0) return true;
  }
  return false;
}

// Returns a reference, so the empty case needs an object that outlives the call.
const std::optional<el::SetPosition>& position_of(const FlatNode& n) {
  static const std::optional<el::SetPosition> none;
  const el::A11yExtras* x = n.visual ? n.visual->access.extras.get() : nullptr;
  return x != nullptr ? x->position : none;
}

const commit::scroll_requests::ContainerScroll* scroll_of(const runtime::Runtime& rt, const FlatNode& n) {
  return rt.key_state.scroll_state ? rt.key_state.scroll_state(n.id) : nullptr;
}

// Reads the parent's entry, so the parent must have been processed first. has_offset is set below
// a scrolling parent and then copied down; a container's own place does not count its own
// scrolling.
Scratch inherit(const runtime::Runtime& rt, std::uint32_t i, const std::vector<Scratch>& scratch) {
  const FlatNode& n = rt.nodes[i];
  if (!n.parent) return {};
  Scratch s = scratch[*n.parent];
  if (scroll_of(rt, rt.nodes[*n.parent]) != nullptr) s.place.has_offset = true;
  return s;
}

// The flag keeps an absent text apart from an empty one, which value_or would make equal.
void add_text(Fingerprint& f, const std::optional<std::string>& t) { f.add(t.has_value()).text(t.value_or("")); }

// Every accessibility attribute of the element and what they resolve to.
void add_access(Fingerprint& f, const runtime::Runtime& rt, std::uint32_t i) {
  const FlatNode& n = rt.nodes[i];
  if (!n.visual) return;
  const el::AccessAttrs& a = n.visual->access;
  f.add(a.level.has_value()).add(a.level.value_or(0));
  f.add(a.expanded.has_value()).add(a.expanded.value_or(false));
  f.add(a.toggled.has_value()).add(a.toggled.value_or(el::Toggled::off));
  f.add(a.live.has_value()).add(a.live.value_or(el::Live::off));
  f.add(a.disabled).add(a.selected).add(a.selection_container).add(a.help_only_when_truncated);
  if (const el::A11yExtras* x = a.extras.get()) {
    f.add(x->position.has_value());
    if (x->position) f.add(x->position->position).add(x->position->size);
    f.add(x->range.has_value());
    if (x->range) f.add(x->range->value).add(x->range->min).add(x->range->max).add(x->range->step.value_or(-1.0));
    add_text(f, x->description);
    add_text(f, x->value_text);
    add_text(f, x->shortcut);
    add_text(f, x->active_descendant);
    f.add(x->invalid).add(x->read_only).add(x->sort.has_value()).add(x->sort.value_or(el::SortOrder::ascending));
  }
  // The key text can stay the same while the node it resolves to is another one, so the resolved
  // id is hashed too.
  if (const auto d = node::active_descendant(rt, i)) f.add(rt.nodes[*d].id);
}

// A help text, and when it counts only for cut text, whether the text is cut.
void add_help(Fingerprint& f, const runtime::Runtime& rt, const FlatNode& n) {
  const el::Decoration* d = paint_of(n).decoration.get();
  add_text(f, d != nullptr ? d->help : std::nullopt);
  if (n.text) f.add(node::text_cut(rt, n));
}

// Hashes what the sent node is made from, not the node itself, so an unchanged element can be
// recognised without building it. An attribute that starts to affect the sent node has to be added
// here, or its changes go unnoticed.
std::uint64_t element_fingerprint(const runtime::Runtime& rt, std::uint32_t i, node::Role role,
                                  const node::Item& place, std::uint64_t text_signature) {
  const FlatNode& n = rt.nodes[i];
  Fingerprint f;
  f.text(n.role).add(role).add(n.key.has_value()).text(n.key.value_or(""));
  f.add(n.inert).add(n.hidden).add(n.pressable).add(paint_of(n).opacity);
  if (n.visual) f.add(n.visual->label.has_value()).text(n.visual->label.value_or("")).add(n.visual->scroll_kind);
  // Handlers count only as present or absent: replacing one callback by another leaves these
  // values as they are.
  if (const el::Handlers* h = n.handlers.get()) {
    f.add(static_cast<bool>(h->on_press)).add(static_cast<bool>(h->on_double_press));
    f.add(static_cast<bool>(h->on_secondary_press)).add(static_cast<bool>(h->on_drag_start));
    f.add(static_cast<bool>(h->on_drag)).add(static_cast<bool>(h->on_drag_end));
  }
  if (const el::ControlRecord* c = n.interaction.get()) {
    f.add(c->focusable).add(c->default_action).add(static_cast<bool>(c->on_step));
  }
  if (const el::Decoration* d = paint_of(n).decoration.get()) f.add(d->icon != nullptr).add(d->image.has_value());
  add_access(f, rt, i);
  add_help(f, rt, n);
  f.add(node::modal_marker(n)).add(node::in_selection_container(rt, n));
  const bool secure = node::is_secure(rt, i);
  f.add(secure);
  if (n.text) {
    f.add(n.text->selectable).add(n.text->links.size()).add(static_cast<bool>(n.text->on_link));
    f.add(static_cast<bool>(n.text->on_link_secondary));
    for (const el::TextLink& link : n.text->links) {
      f.text(link.target).add(link.range.start).add(link.range.end);
      add_text(f, link.details->title);
    }
    if (!secure) f.text(n.text->text);
  }
  if (n.edit) {
    f.text(n.edit->placeholder).add(n.edit->single_line).add(static_cast<bool>(n.edit->field_callbacks.binding));
    if (!secure) f.text(n.edit->state.text).add(n.edit->state.anchor).add(n.edit->state.caret);
  }
  // A new layout object counts as a change.
  f.add(reinterpret_cast<std::uintptr_t>(n.text_layout.get()));
  const auto& modal = rt.input.modal;
  f.add(modal.has_value() && i < modal->size() && (*modal)[i] != 0);
  if ((n.interaction && n.interaction->focusable != 0) || n.edit) f.add(node::can_focus(rt, i));
  // The offset enters the hash of the container and not that of its children, so scrolling does
  // not by itself mark the content as changed.
  if (const auto* s = scroll_of(rt, n); s != nullptr && n.visual && n.visual->scrolls()) {
    f.add(s->x.offset).add(s->y.offset).add(s->x.max).add(s->y.max);
  }
  f.add(node::snap(n.rect.x0)).add(node::snap(n.rect.y0));
  f.add(node::snap(std::max(n.width(), 0.0f))).add(node::snap(std::max(n.height(), 0.0f)));
  f.add(rt.scale).add(place.has_offset).add(n.scale).add(text_signature);
  if (const auto row = virtual_row_position(rt, i)) f.add(*row + 1);
  return f.value();
}

// The tooltip has no item of its own, so its state is folded into the root, and emit sends the two
// together.
std::uint64_t root_fingerprint(const runtime::Runtime& rt) {
  Fingerprint f;
  f.add(rt.viewport[0]).add(rt.viewport[1]).add(rt.scale);
  const auto& tip = rt.input.help.tooltip;
  f.add(tip.has_value());
  if (tip) f.text(tip->text).add(tip->rect[0]).add(tip->rect[1]).add(tip->rect[2]).add(tip->rect[3]);
  return f.text(rt.description.title).value();
}

// The bubble the window shows, as a node of its own under the root.
node::Node tooltip_node(const window_state::ShownTooltip& tip) {
  node::Node out{.role = node::Role::tooltip, .name = tip.text};
  // The rectangle is x, y, width and height. Origin and extent are snapped separately and a
  // negative extent becomes 0: y 40 with height -5 gives y0 = y1 = 40.
  const double x0 = node::snap(tip.rect[0]), y0 = node::snap(tip.rect[1]);
  out.bounds = node::Bounds{.x0 = x0,
                            .y0 = y0,
                            .x1 = x0 + node::snap(std::max(tip.rect[2], 0.0f)),
                            .y1 = y0 + node::snap(std::max(tip.rect[3], 0.0f))};
  return out;
}

// Children ids and set sizes close every fingerprint.
void fold_children(A11yPlan& plan) {
  std::vector<Fingerprint> folds(plan.items.size());
  // Needs the items' own fingerprints and all edges to be complete. Only the ids of children are
  // added, so a new or removed child changes its parent, while a change inside a child does not.
  for (std::size_t k = 0; k < plan.items.size(); ++k) folds[k].add(plan.items[k].fingerprint);
  for (const auto& [parent, child] : plan.edges) folds[parent].add(child);
  for (std::size_t k = 0; k < plan.items.size(); ++k) {
    A11yItem& item = plan.items[k];
    // The set size can only be added here: an item learns it from children visited after its own
    // fingerprint was taken.
    folds[k].add(item.set_size.has_value()).add(item.set_size.value_or(0));
    item.fingerprint = folds[k].value();
  }
}

// The title the application set, else the one the host handed over.
std::string_view window_title(const runtime::Runtime& rt, std::string_view host_title) {
  // The view points into the runtime or the caller's string; root_node copies it before storing
  // it.
  return rt.description.title.empty() ? host_title : std::string_view(rt.description.title);
}

node::Node root_node(const runtime::Runtime& rt, std::string_view host_title) {
  node::Node root{.role = node::Role::window};
  const double s = rt.scale;
  root.transform = std::array<double, 6>{s, 0, 0, s, 0, 0};
  root.bounds = node::Bounds{.x0 = 0, .y0 = 0, .x1 = node::snap(rt.viewport[0]), .y1 = node::snap(rt.viewport[1])};
  if (const std::string_view title = window_title(rt, host_title); !title.empty()) root.name = std::string(title);
  return root;
}

}  // namespace

// Takes two lookups: the parent's key path must name a virtual stack, and the node's own key must
// be among that stack's rows. A node without a parent or a key therefore has no row position.
std::optional<std::uint32_t> virtual_row_position(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = rt.nodes[index];
  if (!n.parent || !n.key) return std::nullopt;
  const auto stack = rt.virtual_stacks.find(rt.nodes[*n.parent].key_path);
  if (stack == rt.virtual_stacks.end()) return std::nullopt;
  const auto row = stack->second.list.rows.find(*n.key);
  if (row == stack->second.list.rows.end()) return std::nullopt;
  return static_cast<std::uint32_t>(row->second.index);
}

std::optional<std::uint64_t> focus_id(const runtime::Runtime& rt) {
  const std::optional<std::uint32_t> i = focused_index(rt);
  if (!i) return std::nullopt;
  return focus_of(rt, *i);
}

A11yPlan build(const runtime::Runtime& rt) {
  const auto count = static_cast<std::uint32_t>(rt.nodes.size());
  A11yPlan plan;
  plan.items.reserve(count / 2 + 2);
  plan.edges.reserve(count / 2 + 2);
  // Must be the first item: the default Scratch::item and the default parent are both 0 and mean
  // the root.
  plan.items.push_back(A11yItem{});
  const std::optional<std::uint32_t> focused = focused_index(rt);
  const std::vector<std::uint64_t> signatures = text_signatures(rt);
  const std::vector<std::uint8_t> marked = modal_ancestors(rt);
  std::vector<Scratch> scratch(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    Scratch s = inherit(rt, i, scratch);
    s.excluded = s.excluded || left_out(rt, i, marked);
    // A node without a role gets no item, yet its children are still visited and attach to s.item,
    // the nearest exposed ancestor. With A as item 1, B without a role inside A, and C inside B, C
    // becomes a child of item 1.
    const std::optional<node::Role> role = s.excluded ? std::nullopt : node::role_of(rt, i);
    if (role) {
      const FlatNode& n = rt.nodes[i];
      const std::uint64_t id = element_id(n.id);
      const auto item_index = static_cast<std::uint32_t>(plan.items.size());
      if (n.visual && n.visual->scrolls() && scroll_of(rt, n) != nullptr) {
        plan.scroll_containers.push_back({.flat_index = i, .parent = s.item, .place = s.place});
      }
      // The child states the size of the set, but the size belongs to the item around it. If
      // several children state one, the last in flat order wins.
      if (const auto& p = position_of(n)) plan.items[s.item].set_size = p->size;
      plan.edges.emplace_back(s.item, id);
      // Reached only for exposed nodes, so focus on an excluded one leaves plan.focus at the root.
      if (focused == i) plan.focus = focus_of(rt, i);
      plan.items.push_back(A11yItem{.flat_index = i,
                                    .parent = s.item,
                                    .place = s.place,
                                    .id = id,
                                    .fingerprint = element_fingerprint(rt, i, *role, s.place, signatures[i]),
                                    .role = *role});
      // Has to follow the edge and the item above, which still need s.item as the parent; from
      // here on it is what the children attach to.
      s.item = item_index;
    }
    scratch[i] = s;
  }
  // Comes before the fold, which builds on the stored fingerprints; set afterwards, it would wipe
  // out the root's children and set size.
  plan.items[0].fingerprint = root_fingerprint(rt);
  fold_children(plan);
  return plan;
}

std::vector<Emitted> emit(const runtime::Runtime& rt, const A11yPlan& plan, std::span<const std::uint8_t> changed,
                          std::string_view host_title) {
  // Covers unchanged children too, because a sent node carries its complete list of children.
  std::vector<std::vector<std::uint64_t>> children(plan.items.size());
  for (const auto& [parent, child] : plan.edges) children[parent].push_back(child);
  std::vector<Emitted> out;
  for (std::size_t k = 0; k < plan.items.size() && k < changed.size(); ++k) {
    if (changed[k] == 0) continue;
    const A11yItem& item = plan.items[k];
    if (!item.flat_index) {
      node::Node root = root_node(rt, host_title);
      root.children = children[k];
      const auto& tip = rt.input.help.tooltip;
      if (tip) root.children.push_back(kTooltipId);
      out.push_back({.id = item.id, .node = std::move(root), .fingerprint = item.fingerprint});
      if (tip) out.push_back({.id = kTooltipId, .node = tooltip_node(*tip), .fingerprint = item.fingerprint});
      continue;
    }
    node::Node n = node::build(rt, *item.flat_index, item.role, item.place);
    // The order of these steps decides which source wins: a position from node::build goes before
    // the row index, and a set size stated by a child replaces the row count of a virtual stack.
    if (!n.position_in_set) n.position_in_set = virtual_row_position(rt, *item.flat_index);
    const auto stack = rt.virtual_stacks.find(rt.nodes[*item.flat_index].key_path);
    if (stack != rt.virtual_stacks.end()) n.size_of_set = static_cast<std::uint32_t>(stack->second.list.row_count());
    if (item.set_size) n.size_of_set = item.set_size;
    std::vector<Emitted> runs = text::run_nodes(rt, *item.flat_index, item.id, n);
    std::vector<Emitted> links = text::link_nodes(rt, *item.flat_index, item.id);
    runs.insert(runs.end(), std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
    // The child list holds the text runs first, then the links, then the children from the plan.
    for (const Emitted& run : runs) n.children.push_back(run.id);
    n.children.insert(n.children.end(), children[k].begin(), children[k].end());
    out.push_back({.id = item.id, .node = std::move(n), .fingerprint = item.fingerprint});
    for (Emitted& run : runs) {
      // Runs and links have no item of their own. They carry the element's fingerprint and are
      // sent whenever the element is.
      run.fingerprint = item.fingerprint;
      out.push_back(std::move(run));
    }
  }
  return out;
}

TreeUpdate full_update(const runtime::Runtime& rt, std::string_view host_title) {
  const A11yPlan plan = build(rt);
  const std::vector<std::uint8_t> all(plan.items.size(), 1);
  TreeUpdate update{.tree = TreeInfo{}, .focus = plan.focus};
  for (Emitted& e : emit(rt, plan, all, host_title)) update.nodes.emplace_back(e.id, std::move(e.node));
  return update;
}

}  // namespace kelp::a11y::tree
