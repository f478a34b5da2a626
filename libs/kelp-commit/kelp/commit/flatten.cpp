#include "kelp/commit/flatten.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bytes.h"
#include "base/prefetch.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/image_aspect.h"
#include "kelp/commit/key_path.h"
#include "kelp/commit/memo_reuse.h"
#include "kelp/commit/node_context.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/node_style.h"
#include "kelp/commit/node_text.h"
#include "kelp/el/child_lists.h"

namespace kelp::commit {
namespace {

using box_layout::FlexDirection;
using kelp_layout::style::Style;

FlexDirection direction_of(const Style& style) {
  return style.full ? style.full->flex_direction : static_cast<FlexDirection>(style.flow & 3);
}

void set_direction_row(Style& style) {
  kelp_layout::style::FullStyle f = style.expand();
  f.flex_direction = FlexDirection::Row;
  style = Style::compact(std::move(f));
}

// A previous node may hand its id and path string over when nothing else has
// taken it and no live editing or interaction state rides on it.
bool node_free(const FlatNode& n) { return !n.taken && !n.edit && (!n.interaction || !n.interaction->text); }

// `FlatNode::has_follow`, read inline: every node asks it of its parent, and the call
// cost more than the test.
bool follows(const FlatNode& n) { return n.visual && n.visual->follow.has_value(); }

bool same_context(const Rc<NodeContext>& a, const Rc<NodeContext>& b) {
  if (!a || !b) return !a && !b;
  return a.same_record(b) || *a == *b;
}

const std::array<std::string_view, 2> kNoLabels{};

// Equal to no labels: both texts empty (a length test, where comparing the texts
// called out twice a node).
bool no_labels(const std::array<std::string_view, 2>& labels) { return labels[0].empty() && labels[1].empty(); }

// What a subtree inherits when it is flattened under `args`.
MemoEnv env_of(const FlattenArgs& args, const FlatList& list, const FlattenContext& cx) {
  MemoEnv env{.spring_duration = args.spring_duration,
              .spring_bounce = args.spring_bounce,
              .scale = args.scale,
              .foreground = cx.foreground,
              .presence_mode = args.presence_mode,
              .view_environment = cx.view_environment};
  if (args.parent) {
    const FlatNode& p = list[*args.parent];
    env.context = p.context;
    env.scene_labels = p.visual ? p.visual->inherited_scene_labels : kNoLabels;
    env.parent_follows = follows(p);
    env.parent_instant = p.instant;
    env.parent_inert = p.inert;
  }
  return env;
}

// The rarer steps on a node's visual record are out of line and take the record's handle
// and give it back by value: a reference to the flatten's own handle, taken for them,
// kept that handle in memory for every node.

// A fill element's record keeps the weight and the style as it was; the style fills.
[[gnu::noinline]] Rc<el::VisualRecord> with_fill(Rc<el::VisualRecord> visual, float weight, Style& style,
                                                 bool parent_row) {
  el::visual_mut(visual).pre_fill.emplace(weight, style.clone());
  style = node_style::fill_style(style, parent_row);
  return visual;
}

// The element's attributes that the visual record holds for the later phases, and the
// scene labels the node inherits (`labels`, none when it has its own or the parent none).
[[gnu::noinline]] Rc<el::VisualRecord> with_attributes(Rc<el::VisualRecord> visual, const el::El& element,
                                                       const std::array<std::string_view, 2>& labels,
                                                       std::optional<float> image_ratio) {
  if (!no_labels(labels)) el::visual_mut(visual).inherited_scene_labels = labels;
  if (element.label()) el::visual_mut(visual).label = element.label();
  if (element.further_texts()[0]) el::visual_mut(visual).second_text = element.further_texts()[0];
  if (element.disabled()) el::visual_mut(visual).access.disabled = true;
  if (image_ratio) el::visual_mut(visual).image_aspect = image_ratio;
  if (element.spring()) el::visual_mut(visual).spring_spec = element.spring();
  if (visual && visual->matched_id && element.spring()) el::visual_mut(visual).matched_spring = element.spring();
  if (element.growth()) el::visual_mut(visual).growth = element.growth();
  if (!element.bindings().empty()) el::visual_mut(visual).paint_tracks = element.bindings();
  // The element's own enter and exit look; without one the node takes the default.
  if (const kelp_motion::PresenceSpec* look = element.presence()) {
    el::visual_mut(visual).presence_look = el::Rc<kelp_motion::PresenceSpec>::make(*look);
  }
  return visual;
}

PresenceMode presence_mode_of(PresenceMode received, bool presence, bool anchored) {
  if (anchored) return (received == PresenceMode::as_row || presence) ? PresenceMode::own : received;
  return (received == PresenceMode::with_row && presence) ? PresenceMode::as_row : received;
}

// Whether nothing could tell the two apart: every plain property bit for bit,
// and the decoration the same record. The floats are compared as bytes in the two
// runs they fill, before and after the decoration: a run of bytes compares in a
// few wide loads where property by property took a hundred instructions a node.
constexpr std::size_t kColoursEnd = offsetof(el::PaintProps, border_width) + sizeof(float);
constexpr std::size_t kScalarsStart = offsetof(el::PaintProps, opacity);
constexpr std::size_t kScalarsEnd = offsetof(el::PaintProps, rotation) + sizeof(float);
static_assert(offsetof(el::PaintProps, background) == 0 && kColoursEnd == 21 * sizeof(float),
              "the colours, radii and border width fill the record's first bytes without a gap");
static_assert(kScalarsEnd - kScalarsStart == 7 * sizeof(float) && offsetof(el::PaintProps, trailing) == kScalarsEnd,
              "opacity, factors, blur, offset and rotation follow one another without a gap");

bool identical_paint(const el::PaintProps& a, const el::PaintProps& b) {
  static_assert(sizeof(el::PaintProps) == 128, "a new paint property is compared here too");
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  return base::same_bytes(x, y, kColoursEnd) && a.decoration.same_record(b.decoration) &&
         base::same_bytes(x + kScalarsStart, y + kScalarsStart, kScalarsEnd - kScalarsStart) &&
         a.trailing == b.trailing;
}

// The node's paint record from the element's own: none when every property is at
// its default, the record of the node it takes over when identical to that one's
// (the common commit changes little), else the element's.
Rc<el::PaintProps> settled_paint(Rc<el::PaintProps> own, const FlatNode* taken_over) {
  if (taken_over != nullptr && taken_over->props && identical_paint(*taken_over->props, *own)) {
    return taken_over->props;
  }
  if (identical_paint(*own, kDefaultPaint)) return {};
  return own;
}

// The record of the node taken over, when the element's properties are identical to
// it and stay so: the window colour changes only a decoration. The element's own
// record then goes with the element, untouched; taking the properties out of it to
// compare them as a value cost a copy of the block and a make-unique on top.
Rc<el::PaintProps> shared_paint(const el::PaintProps& given, const FlatNode* taken_over,
                                const std::optional<el::Color>& foreground) {
  if (taken_over == nullptr || !taken_over->props) return {};
  if (foreground && given.decoration) return {};
  if (!identical_paint(*taken_over->props, given)) return {};
  return taken_over->props;
}

// Whether `path` is the previous node's path: the lengths first, most paths differ there.
bool same_path(std::string_view previous, std::string_view path) {
  return previous.size() == path.size() && base::same_bytes(previous.data(), path.data(), path.size());
}

// A steady commit walks the previous list in step with the new one, and each node takes
// over the one at the cursor: that node, its path string, its paint record and its key
// block lie far apart in memory, and their first touch missed the cache on almost every
// node. They are asked for a few nodes ahead, so those misses overlap the work on the
// nodes between.
constexpr std::uint32_t kPrefetchNodes = 16;

[[gnu::always_inline]] inline void prefetch_previous(const FlatNode* previous, std::uint32_t size, std::uint32_t next) {
  if (next + kPrefetchNodes < size) base::prefetch_span(&previous[next + kPrefetchNodes], sizeof(FlatNode));
  if (next + kPrefetchNodes / 2 < size) {
    const FlatNode& n = previous[next + kPrefetchNodes / 2];
    base::prefetch_span(n.key_path.data(), n.key_path.size() + 1);
    if (n.props) base::prefetch_span(n.props.get(), sizeof(el::PaintProps));
    if (n.key) base::prefetch_span(n.key.block_address(), 1);
  }
}

// The element's children were built apart from the element and lie in blocks of their
// own: each child is asked for before the work on the node that comes ahead of it.
[[gnu::always_inline]] inline void prefetch_element(const el::El* element) {
  base::prefetch_span(element, sizeof(el::El));
}

std::size_t child_count(const el::El& e) {
  const el::SharedChildren* shared = e.shared_children().get();
  return e.children().size() + (shared ? shared->items.size() : 0);
}

}  // namespace

bool same_env(const MemoEnv& a, const MemoEnv& b) {
  return same_context(a.context, b.context) && a.scene_labels == b.scene_labels &&
         a.spring_duration == b.spring_duration && a.spring_bounce == b.spring_bounce && a.scale == b.scale &&
         a.foreground == b.foreground && a.presence_mode == b.presence_mode && a.parent_follows == b.parent_follows &&
         a.parent_instant == b.parent_instant && a.parent_inert == b.parent_inert &&
         a.view_environment == b.view_environment;
}

FlattenArgs root_args(float scale) { return FlattenArgs{.scale = scale}; }

namespace {

// The previous node at `previous_index` hands its path string and its id to the new
// node at `new_index`, and the cursor moves past it.
[[gnu::always_inline]] inline std::uint32_t take_over(std::uint32_t previous_index, std::uint32_t new_index,
                                                      FlattenContext& cx, std::string& key_path, NodeId& id) {
  FlatNode& p = cx.previous[previous_index];
  cx.pairs.emplace_back(previous_index, new_index);
  cx.cursor = previous_index + 1;
  prefetch_previous(cx.previous.data(), cx.previous_size, cx.cursor);
  key_path = std::move(p.key_path);
  p.key_path.clear();  // the previous node keeps an empty path
  id = p.id;
  return previous_index;
}

// The previous node at the cursor while reuse may still take it over.
[[gnu::always_inline]] inline const FlatNode* free_at_cursor(const FlattenContext& cx) {
  if (!cx.reuse || cx.cursor >= cx.cursor_limit) return nullptr;
  const FlatNode& p = cx.previous[cx.cursor];
  return node_free(p) ? &p : nullptr;
}

// Whether the new node of `path` may take over the previous node at the cursor: the
// steady commit's every node, asked inline before the search by path and id.
[[gnu::always_inline]] inline bool at_cursor(std::string_view path, const FlattenContext& cx) {
  if (path.empty()) return false;
  const FlatNode* p = free_at_cursor(cx);
  return p != nullptr && same_path(p->key_path, path);
}

// Whether the previous node `p`, a child of the previous node the new parent took over,
// has the path of the parent (`parent_size` bytes) with `segment` pushed. Its own path was
// made from that node's, which the parent's was found equal to, so the length and the
// last segment settle it. The segment is read from the path, which was asked for ahead,
// not from the node's own key: that lies in a block of its own, still on its way.
[[gnu::always_inline]] inline bool pushed_under_parent(const FlatNode& p, std::size_t parent_size,
                                                       std::string_view segment) {
  if (p.key_path.size() != parent_size + 1 + segment.size()) return false;
  return base::same_bytes(p.key_path.data() + parent_size + 1, segment.data(), segment.size());
}

// The same for the new node whose path is `parent_path` with `segment` pushed, asked
// before the path is made.
[[gnu::always_inline]] inline bool at_cursor(std::string_view parent_path, std::string_view segment,
                                             std::optional<std::uint32_t> parent_previous, const FlattenContext& cx) {
  if (parent_path.empty() && segment.empty()) return false;
  const FlatNode* p = free_at_cursor(cx);
  if (p == nullptr) return false;
  if (parent_previous && p->parent == parent_previous && !parent_path.empty()) {
    return pushed_under_parent(*p, parent_path.size(), segment);
  }
  return key_path::is_pushed(p->key_path, parent_path, segment);
}

}  // namespace

std::optional<std::uint32_t> node_id_for_path(std::string_view path, std::uint32_t new_index, FlattenContext& cx,
                                              std::string& key_path, NodeId& id) {
  if (at_cursor(path, cx)) return take_over(cx.cursor, new_index, cx, key_path, id);
  const bool matchable = cx.reuse && !path.empty();
  if (auto known = cx.path_map.find(path); known != cx.path_map.end()) {
    id = known->second;
    if (matchable) {
      if (auto at = cx.id_map.find(id); at != cx.id_map.end() && at->second < cx.cursor_limit) {
        const FlatNode& p = cx.previous[at->second];
        if (p.id == id && node_free(p) && same_path(p.key_path, path))
          return take_over(at->second, new_index, cx, key_path, id);
      }
    }
    key_path.assign(path);
    return std::nullopt;
  }
  id = cx.id_counter++;
  cx.path_map.emplace(std::string(path), id);
  key_path.assign(path);
  return std::nullopt;
}

Rc<NodeContext> context_for_node(const std::optional<std::string>& anchor_key, std::optional<std::uint32_t> parent,
                                 const FlatList& list) {
  if (anchor_key) {
    for (const FlatNode& n : list) {
      if (n.key == anchor_key) {
        if (n.context) return n.context;
        break;
      }
    }
  }
  return parent ? list[*parent].context : Rc<NodeContext>();
}

namespace {

// An element the flatten consumes: its parts move into the node.
struct Consumed {
  el::El& element;
  // The window root keeps its child list, emptied, for the next commit's root to fill.
  bool keeps_list = false;
  Rc<el::VisualRecord> visual() { return element.take_visual(); }
  // The element's own style, adjusted in place and handed to the layout store, which
  // takes it only when it differs from the stored one.
  Style& style() { return element.style_mut(); }
  Rc<el::TextBody> text() { return element.take_text(); }
  Rc<el::EditField> edit() { return element.take_edit(); }
  Rc<el::PaintProps> paint_record() { return element.take_paint_record(); }
  // The element's own record, when the node keeps the one it takes over: released now,
  // just after the compare read it, rather than with the element once its siblings'
  // subtrees have pushed it out of the cache.
  void drop_paint_record() { element.take_paint_record().reset_here(); }
  Rc<el::ControlRecord> control() { return element.take_control(); }
  Rc<el::Handlers> handlers() { return element.take_handlers(); }
  std::vector<el::El> children() { return element.take_children(); }
  // The emptied list goes back to the thread's kept lists, for the next build of the view
  // to append to, rather than to the allocator.
  void done_with(std::vector<el::El>& children) {
    if (!keeps_list) {
      el::child_lists::give(children);
      return;
    }
    children.clear();
    element.children_mut() = std::move(children);
  }
};

// An element borrowed from a shared child list, which other elements still hold: its
// records are shared again and its owned parts copied, and its children are borrowed
// in turn. A copy of the element would have copied its paint record and every child
// too, blocks the flatten then released at once.
struct Borrowed {
  const el::El& element;
  Rc<el::VisualRecord> visual() const { return element.visual_record(); }
  Style style() const { return element.style().clone(); }
  Rc<el::TextBody> text() const { return element.text_record(); }
  Rc<el::EditField> edit() const { return element.edit_record(); }
  Rc<el::PaintProps> paint_record() const { return element.paint_record(); }
  void drop_paint_record() const {}
  Rc<el::ControlRecord> control() const { return element.control_record(); }
  Rc<el::Handlers> handlers() const { return element.handlers_record(); }
  const std::vector<el::El>& children() const { return element.children(); }
  void done_with(const std::vector<el::El>&) const {}
};

// A keyed node shares the key block of the node it takes over when that node has its key:
// in a steady commit every keyed node does, and no block is made or given back for it.
[[gnu::always_inline]] inline void set_own_key(OwnKey& to, const std::optional<std::string>& key,
                                               const FlatNode* previous) {
  if (!key) return;
  if (previous != nullptr && previous->key && same_path(*previous->key, *key)) {
    to = previous->key;
    return;
  }
  to = OwnKey(*key);
}

// Inlined into the child loops: its own frame cost a call and a return a node.
template <class Source>
[[gnu::always_inline]] inline FlattenResult flatten_one(Source source, const FlattenArgs& args, std::string& path,
                                                        kelp_layout::store::LayoutStore& store, FlatList& list,
                                                        FlattenContext& cx);

// Steps 2 to 17 for an element that memo reuse did not take.
template <class Source>
FlattenResult flatten_fresh(Source source, const FlattenArgs& args, std::string& path,
                            kelp_layout::store::LayoutStore& store, FlatList& list, FlattenContext& cx) {
  const el::El& element = source.element;
  if (!element.children().empty()) prefetch_element(element.children().data());
  // 2, 3. Key path and identity.
  const std::size_t path_mark = path.size();
  const key_path::Segment segment(element.key(), args.sibling_index);
  // A node without children needs its path only to be matched: one that takes over the
  // node at the cursor, whose path it receives, never writes its path into the buffer.
  const bool leaf = element.children().empty() && !element.shared_children();
  const auto index = static_cast<std::uint32_t>(list.size());
  // Made in its place in the list first, so that its path and id are written into it
  // once: a node built aside and moved in costs a clear, a move and a destruction of
  // the aside one on top. Nothing is appended before its children, so the reference
  // holds until then.
  FlatNode& node = list.emplace_back();
  // The node at the cursor is taken over here, the search by path and id is out of line.
  std::optional<std::uint32_t> taken_over;
  if (at_cursor(path, segment.view(), args.parent_previous, cx)) {
    taken_over = take_over(cx.cursor, index, cx, node.key_path, node.id);
    if (!leaf) key_path::push(path, segment.view());
  } else {
    key_path::push(path, segment.view());
    taken_over = node_id_for_path(path, index, cx, node.key_path, node.id);
  }
  const FlatNode* const previous = taken_over ? &cx.previous[*taken_over] : nullptr;

  // 4 to 6. What the node inherits.
  const FlatNode* parent = args.parent ? &list[*args.parent] : nullptr;
  const el::Spring spring = element.spring().value_or(el::Spring{args.spring_duration, args.spring_bounce});
  Rc<el::VisualRecord> visual = source.visual();
  const bool anchored = visual && visual->anchor.key.has_value();
  const bool presence = element.presence() != nullptr;
  const PresenceMode mode = presence_mode_of(args.presence_mode, presence, anchored);
  const bool parent_follows = parent != nullptr && follows(*parent);
  const PresenceMode children_mode =
      mode == PresenceMode::own && parent_follows ? (presence ? PresenceMode::as_row : PresenceMode::with_row) : mode;
  const el::ElFlags& flags = element.flags();
  const bool instant = flags.instant || (parent != nullptr && parent->instant);
  const bool inert = flags.inert || (parent != nullptr && parent->inert);
  const bool hidden = flags.hidden || (parent != nullptr && parent->hidden);
  const bool own_labels = visual && !no_labels(visual->inherited_scene_labels);
  const std::array<std::string_view, 2> parent_labels =
      parent != nullptr && parent->visual ? parent->visual->inherited_scene_labels : kNoLabels;

  // 7. The content of a horizontally scrolling viewport.
  auto&& style = source.style();
  if (args.content_mode == ScrollContent::only_child) style.fit_scroll_content(args.content_align);
  if (args.content_mode == ScrollContent::one_of_several) {
    node_style::fit_scroll_content_loose(style, args.content_align);
  }

  // 8. Text, colours and borders.
  Rc<el::TextBody> text = source.text();
  Rc<el::EditField> edit = source.edit();
  // An element without a paint record taking over a node without one keeps the
  // defaults throughout: no property block is made, compared or released for it.
  // Otherwise the node shares the record of the node it takes over when identical,
  // else it keeps the element's own record whole (shared again when borrowed): the
  // window colour, when it tints the record's icon, copies it on write.
  const bool default_paint = !element.paint_record() && (previous == nullptr || !previous->props);
  Rc<el::PaintProps> kept_paint =
      default_paint ? Rc<el::PaintProps>() : shared_paint(element.paint(), previous, cx.foreground);
  if (kept_paint) source.drop_paint_record();
  Rc<el::PaintProps> own_paint = default_paint || kept_paint ? Rc<el::PaintProps>() : source.paint_record();
  node_text::Prepared prepared = text || edit ? node_text::prepare_node(text, edit) : node_text::Prepared{};
  if (cx.foreground) node_text::apply_window_color(text, edit, &own_paint, cx.foreground);
  if (text) node_text::remember_layout_key(text, args.scale, prepared);
  const el::PaintProps& paint_in = own_paint ? *own_paint : kept_paint ? *kept_paint : kDefaultPaint;
  if (paint_in.decoration && paint_in.decoration->border_in_layout) {
    node_style::snap_borders(style, paint_in.decoration.get(), paint_in.border_width, args.scale);
  }

  // 9. Context.
  Rc<NodeContext> context = anchored            ? context_for_node(visual->anchor.key, args.parent, list)
                            : parent != nullptr ? parent->context
                                                : Rc<NodeContext>();

  // 10. An image box with one side left to the layout takes its picture's aspect ratio.
  std::optional<float> image_ratio;
  if (cx.image_sizes) image_ratio = image_aspect::take_from_image(paint_in.decoration.get(), style, *cx.image_sizes);

  // 11. Fill elements: the visual record keeps the weight and the style as it was.
  if (element.fill_weight() > 0) visual = with_fill(std::move(visual), element.fill_weight(), style, args.parent_row);

  // 12. Horizontally scrolling viewports.
  std::optional<ScrollContent> content_mode;
  bool content_align = false;
  if (visual && visual->scrolls_x()) {
    const bool only_child = child_count(element) == 1;
    if (only_child || visual->scroll_axes == el::ScrollAxes::Horizontal) set_direction_row(style);
    content_mode = only_child ? ScrollContent::only_child : ScrollContent::one_of_several;
    content_align = visual->scroll_axes != el::ScrollAxes::Horizontal;
  }

  // 13. The visual record; none when every attribute is at its default.
  const bool inherits_labels = !own_labels && !no_labels(parent_labels);
  if (inherits_labels || image_ratio || element.label() || element.further_texts()[0] || element.disabled() ||
      element.spring() || element.growth() || !element.bindings().empty() || presence) {
    visual = with_attributes(std::move(visual), element, inherits_labels ? parent_labels : kNoLabels, image_ratio);
  }
  if (visual && visual->is_default()) visual = Rc<el::VisualRecord>();

  // 14. The node.
  // The node that took over a previous one most likely owns that node's layout slot still.
  const std::uint32_t previous_slot = previous != nullptr ? previous->layout_slot : kelp_layout::store::kNoIndex;
  Rc<el::PaintProps> paint = kept_paint  ? std::move(kept_paint)
                             : own_paint ? settled_paint(std::move(own_paint), previous)
                                         : Rc<el::PaintProps>();
  const bool row_children =
      direction_of(style) != FlexDirection::Column && direction_of(style) != FlexDirection::ColumnReverse;
  node.parent = args.parent;
  set_own_key(node.key, element.key(), previous);
  node.props = std::move(paint);
  node.role = element.role();
  node.text = std::move(text);
  // A node that takes over the very text record of the node it replaces keeps what was
  // laid out of it; the layout phase checks the rest of what that layout was made for.
  // The node's own text is asked first: most nodes have none, and then the previous
  // node's layout is not read.
  if (node.text && previous != nullptr && previous->text_layout && node.text.same_record(previous->text)) {
    node.text_layout = previous->text_layout;
    node.text_made = previous->text_made;
  }
  node.edit = std::move(edit);
  node.interaction = source.control();
  node.handlers = source.handlers();
  node.visual = std::move(visual);
  node.context = std::move(context);
  node.spring_duration = spring.duration;
  node.spring_bounce = spring.bounce;
  node.scale = element.scale();
  node.loop_rate = element.loop_rate();
  node.mark = flags.mark;
  node.instant = instant;
  node.streaming = flags.streaming;
  node.growth_hold = flags.growth_hold;
  node.inert = inert;
  node.hidden = hidden;
  node.quiet_entry = flags.quiet_entry;
  node.selection_scope = flags.selection_scope;
  node.mark_b = flags.mark_b;
  node.presence_mode = mode;
  node.secondary_mark = flags.secondary_mark;
  node.ime_target = flags.ime_target;

  // 15, 16. Children: the shared list (borrowed) first, then the own children.
  const std::uint32_t scratch_start = store.scratch_height();
  bool changed = false;
  if (!leaf) {
    // The index the node took over is copied apart from its flag: read whole, the pair
    // written a byte and a word apart waited for both stores to retire.
    FlattenArgs child_args{.parent = index,
                           .parent_previous = taken_over ? std::optional(*taken_over) : std::nullopt,
                           .presence_mode = children_mode,
                           .spring_duration = spring.duration,
                           .spring_bounce = spring.bounce,
                           .scale = args.scale,
                           .parent_row = row_children,
                           .content_mode = content_mode,
                           .content_align = content_align};
    // The shared list stays alive with the element while its entries are borrowed.
    if (const el::SharedChildren* shared = element.shared_children().get()) {
      for (const el::El& child : shared->items) {
        const FlattenResult r = flatten_one(Borrowed{child}, child_args, path, store, list, cx);
        store.push_child(r.slot);
        changed |= r.changed;
        ++child_args.sibling_index;
      }
    }
    auto&& children = source.children();
    for (auto child = children.begin(); child != children.end(); ++child) {
      if (child + 1 != children.end()) prefetch_element(&*(child + 1));
      const FlattenResult r = flatten_one(Source{*child}, child_args, path, store, list, cx);
      store.push_child(r.slot);
      changed |= r.changed;
      ++child_args.sibling_index;
    }
    source.done_with(children);
  }
  path.resize(path_mark);

  // 17. Layout store.
  const kelp_layout::store::UpsertResult synced = store.upsert(
      list[index].id, index, std::move(style),
      kelp_layout::store::Measure{.link = prepared.key, .has = prepared.has_key, .secure = prepared.secure},
      scratch_start, changed, previous_slot);
  list[index].layout_slot = synced.slot;
  return {synced.slot, synced.changed};
}

// Steps 1 and 18 for a memoised element: reuse of its previous nodes, else a fresh
// flatten that records where the subtree landed when the memo record still holds
// this very element. Apart from the common path, which then keeps no placement of
// its own.
template <class Source>
FlattenResult flatten_memoised(Source source, const FlattenArgs& args, std::string& path,
                               kelp_layout::store::LayoutStore& store, FlatList& list, FlattenContext& cx) {
  const el::El& element = source.element;
  MemoEnv env = env_of(args, list, cx);
  if (auto slot = memo_reuse::try_reuse(element, env, args, path, store, list, cx)) return {*slot, false};
  if (!memo_reuse::same_element(element, element.memo()->element)) {
    return flatten_fresh(source, args, path, store, list, cx);
  }
  MemoPlacement placement{.memo_key = element.memo()->key, .env = std::move(env)};
  const auto first = static_cast<std::uint32_t>(list.size());
  const FlattenResult result = flatten_fresh(source, args, path, store, list, cx);
  placement.first = first;
  placement.count = static_cast<std::uint32_t>(list.size()) - first;
  cx.placements.push_back(std::move(placement));
  return result;
}

// The flatten of one element. A consumed one is emptied where its parent holds it
// rather than moved into a parameter of its own first.
template <class Source>
[[gnu::always_inline]] inline FlattenResult flatten_one(Source source, const FlattenArgs& args, std::string& path,
                                                        kelp_layout::store::LayoutStore& store, FlatList& list,
                                                        FlattenContext& cx) {
  const el::El& element = source.element;
  if (!args.content_mode && element.memo() && element.memo()->valid) {
    return flatten_memoised(source, args, path, store, list, cx);
  }
  return flatten_fresh(source, args, path, store, list, cx);
}

void settle_cursor_bounds(FlattenContext& cx) {
  cx.previous_size = static_cast<std::uint32_t>(cx.previous.size());
  cx.cursor_limit = std::min(cx.previous_size, cx.position_limit);
}

}  // namespace

FlattenResult flatten(el::El element, const FlattenArgs& args, std::string& path,
                      kelp_layout::store::LayoutStore& store, FlatList& list, FlattenContext& cx) {
  settle_cursor_bounds(cx);
  return flatten_one(Consumed{element}, args, path, store, list, cx);
}

FlattenResult flatten_keeping_list(el::El& element, const FlattenArgs& args, std::string& path,
                                   kelp_layout::store::LayoutStore& store, FlatList& list, FlattenContext& cx) {
  settle_cursor_bounds(cx);
  return flatten_one(Consumed{.element = element, .keeps_list = true}, args, path, store, list, cx);
}

}  // namespace kelp::commit
