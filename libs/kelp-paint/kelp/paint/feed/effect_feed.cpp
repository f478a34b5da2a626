/*
 * Refills one set of effect inputs from the window's state for a build, then carries the build's
 * results back. `gather` first brings the id index up to date, since the scroll and growth steps
 * look nodes up in it. The inputs it returns point largely at members of the feed and at the
 * window, so they hold only until the next `gather` and while both live. Cache facts, video frames
 * and bubble text are reached through those pointers. `finish` comes after the build and relies on
 * the same index to drop layers of vanished nodes, then reports the help state to input.
 */
#include "kelp/paint/feed/effect_feed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/draw/native_surface.h"
#include "kelp/el/motion_prop.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/input/glyph_run.h"
#include "kelp/input/links/links.h"
#include "kelp/paint/build/help_bubble.h"
#include "kelp/paint/feed/byte_scan.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/leaving.h"
#include "kelp/text/layout.h"
#include "kelp/text/paint/marks.h"
#include "kelp/text/text_cx.h"
#include "kelp/window_state/window_state.h"

namespace kelp::paint::feed {

namespace {

// Without a motion scene no node counts as leaving.
bool leaving(const window_state::WindowState& rt, commit::NodeId id) {
  return rt.motion && rt.motion->presence_state(id).first == kelp_motion::Leaving;
}

// The bubble screen readers are told of; written only when it changed.
void show_tooltip(window_state::HelpState& help, const std::optional<paint::build::ShownHelp>& shown) {
  std::optional<window_state::ShownTooltip> now;
  if (shown) {
    const draw::Vec4& r = shown->rect;
    now = window_state::ShownTooltip{.text = shown->text, .rect = {r.x, r.y, r.z, r.w}};
  }
  // Two empty optionals compare equal, so frames without a bubble write nothing; when a bubble
  // goes away, `now` is empty and differs from the old one, which clears it.
  if (help.tooltip != now) help.tooltip = std::move(now);
}

}  // namespace

// ---- cache facts ----

void WindowCacheFacts::begin(const window_state::WindowState& rt, const commit::ScrollStates* scrolls,
                             const paint::sequences::SequenceTable* sequences, const GrowthFeed* growth) {
  // The pointers are kept, not copied from, and the other methods use `window_` without a check,
  // so this has to run before them and the window must outlive their use.
  window_ = &rt;
  scrolls_ = scrolls;
  sequences_ = sequences;
  growth_ = growth;
  // Cleared ahead of the early return, so keys from the last frame do not linger once the scene is
  // gone or empty.
  leaving_keys_.clear();
  if (!rt.motion || rt.motion->node_count() == 0) return;
  const auto ask = [&](std::size_t i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (leaving(rt, n.id)) leaving_keys_.push_back(n.key_path);
  };
  // A current exit mask marks every leaving node (and its subtree): only those are asked.
  const window_state::ExitMask& mask = rt.key_state.exit_mask;
  // The mask is read by list position, so it counts only for this tree generation and this length.
  // An outdated one could point past the end of the list or miss a node that has since begun to
  // leave.
  const bool masked =
      mask.valid && mask.generation == rt.key_state.tree_generation && mask.flags.size() == rt.nodes.size();
  if (masked) {
    each_other_than(mask.flags, 0, ask);
    return;
  }
  // Without a usable mask each node is asked in turn, which costs a presence lookup per node.
  for (std::size_t i = 0; i < rt.nodes.size(); ++i) ask(i);
}

// `index` must be the position of `node` in the window's list, as the subtree test works from the
// position alone. The first test that holds answers.
bool WindowCacheFacts::changes_every_frame(std::size_t index, const commit::FlatNode& node) {
  const window_state::WindowState& rt = *window_;
  if (rt.motion && rt.motion->store.has_motion(node.id)) return true;
  // Under reduced motion loops are not asked, so a looping node counts as changing only if another
  // test below says so.
  if (sequences_ && !sequences_->reduced_motion()) {
    // A running loop changes the node's look every frame.
    if (const auto s = sequences_->find(node); s && s->loop->is_active(s->time)) return true;
  }
  if (growth_) {
    // A row whose extent still moves slides or reveals its content.
    if (const paint::build::GrowthTrack* t = growth_->track(node.id); t && paint::build::growth_moving(*t)) return true;
  }
  if (scrolls_) {
    // A container that scrolls on its own (a spring towards its end) moves its content,
    // and so does one whose settle gap is still open: paint adds the gap to its offset.
    const auto s = scrolls_->find(node.id);
    // A container at rest with a gap of 4 still counts as changing; once the gap is 0 and nothing
    // animates, it no longer does on this account.
    if (s != scrolls_->end() && (s->second.animating || s->second.gap.value() > 0.0f)) return true;
  }
  if (runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), static_cast<std::uint32_t>(index))) return true;
  // Only a keyed node can match a leaving one, and with no leaving nodes this frame the loop has
  // nothing to compare.
  if (node.key) {
    for (const std::string& ghost : leaving_keys_) {
      if (runtime::path_matches_key(ghost, node.key_path, *node.key)) return true;
    }
  }
  return node.text && node.text->live_source;
}

std::uint64_t WindowCacheFacts::interaction_hash(std::size_t index, const commit::FlatNode& node) {
  // A property the scene has no value for reads as 0, so a node that was not hovered hashes like
  // one whose hover has run back to 0.
  const auto value = [&](el::MotionProp p) {
    return window_->motion ? window_->motion->scalar(node.id, el::prop_id(p)).value_or(0.0f) : 0.0f;
  };
  paint::build::InteractionValues v{.hover = value(el::MotionProp::hover),
                                    .press = value(el::MotionProp::press),
                                    .press_scale = value(el::MotionProp::press_scale)};
  // Link state is looked up only for text that has links; other nodes leave the field at its
  // default.
  if (node.text && !node.text->links.empty())
    v.links = input::links::link_paint_state(*window_, static_cast<std::uint32_t>(index));
  return paint::build::interaction_hash(node.id, v);
}

// ---- video ----

std::optional<paint::build::VideoFrames::Frame> SurfaceFrames::paint_video(draw::NativeSurface& surface) {
  // A surface holding no frame gives no video frame at all, rather than one of generation 0.
  if (!surface.current()) return std::nullopt;
  // The player follows the runtime's media clock; a pushed frame wakes the window
  // through the surface's frame observer, so the build asks for no further frame.
  return Frame{.generation = surface.submitted_count(), .playing = false};
}

std::uint64_t SurfaceFrames::player_state(std::uint64_t hash, const draw::NativeSurface& surface) {
  paint::build::FxHash h(hash);
  h.word(identity(surface));
  // Goes in apart from the count, so a surface that gains or loses its current frame changes the
  // hashed input even while the count stands still.
  h.byte(surface.current() ? 1 : 0);
  h.word(surface.submitted_count());
  return h.value();
}

// The address is the identity, which tells apart surfaces that are alive at the same time.
std::uint64_t SurfaceFrames::identity(const draw::NativeSurface& surface) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&surface));
}

// ---- help bubble text ----

paint::build::BubbleText::Size TextBubble::layout(std::size_t slot, std::string_view text, const el::TextStyle& style,
                                                  float scale, float wrap_px) {
  // Slots are made on demand: asking for slot 2 of an empty list makes three, the first two
  // holding no layout.
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  base::Rc<text::TextLayout>& t = slots_[slot];
  // Dropped before the text system is checked, so a frame without one leaves no old layout in the
  // slot for `paint` to find.
  t = {};
  if (!frame_.text) return {};
  // Zero, negative, infinite and NaN widths all mean no wrapping; 240 wraps at 240.
  const float max_width = std::isfinite(wrap_px) && wrap_px > 0 ? wrap_px : text::unbounded;
  t = text::layout_plain(*frame_.text, text, {}, commit::text_layout::layout_style(style), 0, scale, max_width);
  return {.width = t->width, .height = t->height};
}

// Each text of the bubble in its one colour, through the single-colour glyph run.
void TextBubble::paint(std::size_t slot, float x, float y, const el::Color& colour, std::vector<draw::Instance>& out) {
  // A slot that was not laid out, or was emptied by `layout`, draws nothing.
  if (slot >= slots_.size() || !slots_[slot] || !frame_.text) return;
  paint::GlyphSink sink{.cx = *frame_.text,
                        .images = frame_.glyph_images,
                        .glyphs = glyphs_,
                        .instances = out,
                        .encode_colors = frame_.encode_srgb};
  paint::glyph_run(sink, *slots_[slot], x, y, colour);
}

// ---- the feed ----

void EffectFeed::gather_scrolls(const window_state::WindowState& rt, const commit::ScrollStates* scrolls) {
  // The entries of scrolls still painted are written over where they stand and only
  // the others erased: a cleared map frees and takes one block per scroll every frame.
  std::erase_if(scrolls_, [&](const auto& entry) {
    // With no scroll states at all, each entry goes. Membership is judged by `index_of_`, so the
    // index has to match the window's list by now.
    return scrolls == nullptr || !scrolls->contains(entry.first) || !index_of_.contains(entry.first);
  });
  if (!scrolls) return;
  for (const auto& [id, s] : *scrolls) {
    const auto at = index_of_.find(id);
    // The commit may keep a scroll state whose node is not in the list; it has no position to read
    // a visual from and is passed over.
    if (at == index_of_.end()) continue;
    const el::VisualRecord* v = rt.nodes[at->second].visual.get();
    // A node without a visual record scrolls vertically with default edges.
    const el::ScrollAxes axes = v ? v->scroll_axes : el::ScrollAxes::Vertical;
    const el::ScrollEdges edges = v ? v->scroll_edges : el::ScrollEdges{};
    // The whole entry is replaced, so nothing of the last frame's position stays: a container
    // pinned at a maximum of 240 gets `pinned_y` 240, and an empty one as soon as it is no longer
    // pinned.
    scrolls_[id] = {.position = {.offset_y = s.y.offset,
                                 .max_y = s.y.max,
                                 .adjust_y = s.gap.value(),  // the settle gap
                                 .offset_x = s.x.offset,
                                 .max_x = s.x.max,
                                 .pinned_y = s.pinned ? std::optional(s.y.max) : std::nullopt},
                    .fades = {.axes = axes,
                              .size = edges.size,
                              .spec = {.distance = edges.distance,
                                       .grow = edges.grow,
                                       .linear = edges.linear,
                                       .sticky_header = edges.sticky_header,
                                       .far_edges_only = edges.far_edges_only}}};
  }
}

void EffectFeed::gather_salt(const window_state::WindowState& rt, const WindowFrame& frame, bool srgb_blend) {
  paint::build::SaltInputs& s = in_.salt;
  s = {};
  if (rt.input.hover.target) s.pointer_key = *rt.input.hover.target;
  s.hovered_keys = rt.input.hover.hovered;
  if (rt.focused_key) s.focused_key = *rt.focused_key;
  s.focus_visible = rt.key_state.focus.focus_visible;
  s.programmatic_focus = rt.key_state.focus.programmatic_focus;
  s.srgb_blend = srgb_blend;
  s.icon_hook = text::paint::icon_alias_identity();
  if (const auto& own = frame.focus_ring_style) {
    s.focus_style = std::array{own->color.r, own->color.g, own->color.b, own->color.a, own->width, own->offset};
  }
  // Taken from `in_`, as the scroll terms below are taken from `scrolls_`, so both must be
  // gathered before the salt.
  s.window_focused = in_.window_focused;
  if (rt.text_cx) s.font_families = {rt.text_cx->first_family, rt.text_cx->second_family};
  s.scale = rt.scale;
  s.picture_arrivals = frame.picture_arrivals;
  s.scroll_sum = 0;
  // The terms are added up because a hash map has no fixed order: terms 5 and 9 make 14 whichever
  // comes first.
  for (const auto& [id, r] : scrolls_) {
    s.scroll_sum += paint::build::scroll_salt_term(id, r.position.offset_y, r.position.offset_x,
                                                   r.position.pinned_y ? 1 : 0, r.position.adjust_y);
  }
  // A field that scrolled its text draws it elsewhere in a cached layer.
  if (const text::FieldScrolls* fields = fields::field_scrolls(rt.text_cx.get())) {
    // The scroll enters by its exact bits, so a move from 12.0 to 12.25 counts; converted to an
    // integer both would be 12.
    for (const auto& [path, scroll] : fields->entries()) {
      s.scroll_sum += paint::build::field_layout_salt_term(path, std::bit_cast<std::uint32_t>(scroll));
    }
  }
}

void EffectFeed::index_nodes(const window_state::WindowState& rt) {
  const std::size_t count = rt.nodes.size();
  // Order matters as well as content: ids 7, 9 turned into 9, 7 have the same count but other
  // positions, so the index is filled again.
  const auto same = [&] {
    if (indexed_ids_.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (indexed_ids_[i] != rt.nodes[i].id) return false;
    }
    return true;
  };
  if (same()) return;
  // Goes up only when the contents are rewritten, which lets `BuiltHover` hand it on beside the
  // index as a mark of which filling it holds.
  ++index_fills_;
  index_of_.clear();
  index_of_.reserve(count);
  indexed_ids_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const commit::NodeId id = rt.nodes[i].id;
    index_of_[id] = i;
    indexed_ids_[i] = id;
  }
}

std::span<const std::uint32_t> EffectFeed::watchers(const window_state::WindowState& rt) {
  kinds_.update(rt);
  return kinds_.watchers();
}

void EffectFeed::gather_pending_rows(window_state::WindowState& rt) {
  // Emptied on each gather, as the entries point into the window's stacks and hold only while
  // those stay as they are.
  pending_rows_.clear();
  paths_.clear();
  for (auto& [path, stack] : rt.virtual_stacks) {
    if (!stack.list.entering_keys.empty())
      pending_rows_.push_back({.stack_key = path, .rows = &stack.list.entering_keys});
  }
  // Without pending rows the inputs keep their defaults, and the key path strings are not copied
  // into the map.
  if (pending_rows_.empty()) return;
  // Where two nodes share a key path, the first in the list keeps it.
  for (const commit::FlatNode& n : rt.nodes) paths_.try_emplace(n.key_path, n.id);
  in_.pending_rows = pending_rows_;
  in_.key_index = &paths_;
}

const paint::build::EffectInputs& EffectFeed::gather(window_state::WindowState& rt, const WindowFrame& frame,
                                                     const commit::ScrollStates* scrolls,
                                                     std::unordered_map<std::uint64_t, std::uint64_t>* retained,
                                                     bool srgb_encode,
                                                     std::span<const runtime::scroll_requests::ScrollRequest> kept) {
  // Reset first, because later steps such as flights and pending rows may return early and leave
  // their fields untouched.
  in_ = {};
  index_nodes(rt);
  kinds_.update(rt);
  // Focus ring: the window's own style when it has one, else the appearance's default.
  in_.default_ring = {.colour = frame.accent_half[frame.dark ? 1 : 0], .width = 3, .offset = 0};
  if (const auto& own = frame.focus_ring_style) {
    in_.focus_style = paint::build::RingStyle{.colour = own->color, .width = own->width, .offset = own->offset};
  }
  // A window that has not said whether it is focused counts as focused.
  in_.window_focused = rt.key_state.window.focused.value_or(true);
  // Scrolling and sticky placement.
  gather_scrolls(rt, scrolls);
  in_.scrolls = &scrolls_;
  in_.kept = kept;
  // A kept request with a sticky key is enough on its own, even when the list shows no sticky
  // node.
  in_.sticky_present = kinds_.sticky(rt.nodes) || std::ranges::any_of(kept, [](const auto& q) {
                         return q.sticky_key.has_value();
                       });
  in_.marked_nodes = kinds_.marked();
  // Video.
  in_.video = video_source_ ? video_source_ : &video_;
  // Loops and sequences, on each node's clock.
  sequences_ = paint::sequences::SequenceTable(frame.loops, rt.motion ? &rt.motion->store : nullptr,
                                               {.running = rt.clock, .motion = frame.anim_t, .speed = frame.time_scale},
                                               rt.reduced_motion, frame.sequence_wakes);
  in_.sequences = &sequences_;
  // Growing lists.
  in_.growth = growth_.gather(index_of_, rt.scale);
  // Flying nodes.
  flights_.gather(rt.motion.get(), in_);
  in_.generation = rt.commit_generation;
  // Cached layers.
  in_.cache_layers = cache_layers;
  // Keeps the addresses of the sequence table and the growth feed, so it follows the steps that
  // refresh them for this frame.
  facts_.begin(rt, scrolls, &sequences_, &growth_);
  in_.cache_facts = &facts_;
  in_.cache = &cache_;
  // Emptied even when a renderer's table is in use, so a later build without one does not start
  // from old entries.
  own_retained_.clear();
  in_.retained_layers = retained ? retained : &own_retained_;
  // A layer drawn under other text settings is not the one they would draw now.
  in_.text_rendering = rt.text_cx ? rt.text_cx->render_mode : 0;
  in_.srgb_text = rt.srgb_text;
  gather_salt(rt, frame, srgb_encode);
  in_.commit_generation = rt.commit_generation;
  in_.now = rt.clock;  // the wake-ups the help step adds are on the frame clock
  in_.group_translucency = true;
  // Help.
  help_.dismissed = rt.input.help.suppressed;
  // Only `dismissed` is refreshed here; target and shown bubble carry over from the last frame,
  // and `finish` reads them after the build.
  in_.help = &help_;
  const auto& pointer = rt.input.pointer;
  // A pointer outside the window has no position, whatever place it was last seen at.
  in_.pointer = {.position = pointer.inside ? std::optional(std::array{pointer.pos.x, pointer.pos.y}) : std::nullopt,
                 .primary_pressed = pointer.press.has_value(),
                 .secondary_pressed = pointer.secondary_press.has_value(),
                 .hover_held = rt.input.hover.moving};
  in_.dark = frame.dark;
  in_.root_dark = frame.root_dark;
  if (rt.text_cx) {
    bubble_.begin(
        {.device_scale = rt.scale, .encode_srgb = srgb_encode, .now = frame.anim_t, .text = rt.text_cx.get()});
    in_.bubble_text = &bubble_;
  }
  in_.wakes = &rt.wake_deadlines;
  in_.index_of = &index_of_;
  in_.entering_scene = rt.motion.get();
  gather_pending_rows(rt);
  return in_;
}

// `gather` must have run for the same list of nodes, since an id missing from its index counts as
// gone.
void EffectFeed::finish(window_state::WindowState& rt, std::unordered_map<std::uint64_t, std::uint64_t>* retained) {
  const auto gone = [&](const auto& e) { return !index_of_.contains(e.first); };
  std::erase_if(cache_, gone);
  if (retained) std::erase_if(*retained, gone);
  // A target may be waiting before its bubble appears: `current` is then true while `shown_key` is
  // still empty.
  rt.input.help.current = help_.target.kind != paint::build::HelpTargetKind::None;
  rt.input.help.shown_key = help_.shown ? std::optional(help_.target.key_path) : std::nullopt;
  show_tooltip(rt.input.help, help_.shown);
}

}  // namespace kelp::paint::feed
