#include "kelp/paint/feed/window_paint.h"

#include <optional>
#include <unordered_map>
#include <span>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/keys/upkeep.h"
#include "kelp/paint/feed/built_hover.h"
#include "kelp/paint/feed/painted_input.h"
#include "kelp/paint/feed/tape_record.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/paint/pass/observers.h"
#include "kelp/paint/pass/correct_requests.h"
#include "kelp/paint/pass/time_step.h"
#include "kelp/selection/paint_ranges.h"
#include "kelp/window_state/window_state.h"

namespace kelp::paint::feed {

bool WindowPaint::build_once(const paint::build::BuildInputs& in) {
  ++builds_;
  return paint::build::build(in, tables_);
}

namespace {

// Each scroll container's state learns how the last build drew it; scrolling and the
// next frame read it from there.
void hand_painted_scrolls(const std::unordered_map<commit::NodeId, paint::build::PaintedScroll>& painted,
                          commit::ScrollStates& states) {
  for (auto& [id, state] : states) {
    const auto found = painted.find(id);
    const paint::build::PaintedScroll p = found == painted.end() ? paint::build::PaintedScroll{} : found->second;
    state.painted_x = p.dx;
    state.painted_y = p.dy;
    state.end_visible = p.at_end;
  }
}

}  // namespace

template <class Gather>
bool WindowPaint::build_and_settle(paint::build::BuildInputs& in, const Gather& gather) {
  bool queued = build_once(in);
  if (!scrolls_ || !pending_ || pending_->empty()) return queued;
  // Read again after every build: a build may grow the tables.
  const auto drawn = [&] {
    return paint::pass::DrawnTree{
        .nodes = in.nodes, .drawn = tables_.drawn_rect, .states = tables_.states, .exiting = in.exiting};
  };
  for (int builds = 1; builds < paint::pass::kMaxBuilds && paint::pass::correct_requests(drawn(), *pending_, *scrolls_);
       ++builds) {
    in.effects = gather();
    queued = build_once(in) || queued;
  }
  std::erase_if(*pending_, [&](const paint::pass::ScrollRequest& q) {
    return !paint::pass::keep_request(drawn(), *scrolls_, q);
  });
  return queued;
}

bool WindowPaint::settle_reveals(const window_state::WindowState& rt) {
  if (!reveals_ || !rt.motion) return false;
  const kelp_motion::Store& store = rt.motion->store;
  bool young = false;
  for (auto& [id, mark] : *reveals_) {
    // A node on a clock of its own reveals on that clock; a paused clock still reads its time.
    const bool clock_moves = store.clock_rate(id) > 0.0f;
    young = paint::pass::settle_reveal(mark, store.clock_time(id), clock_moves) || young;
  }
  return young;
}

void WindowPaint::settle_scene(window_state::WindowState& rt) { scene_animating_ = rt.motion->frame().animating; }

bool WindowPaint::paint(window_state::WindowState& rt, const WindowFrame& frame, commit::index::TreeIndex& tree,
                        bool encode_srgb, std::unordered_map<std::uint64_t, std::uint64_t>* retained,
                        const std::function<void()>& collect_layout) {
  keys::before_paint(rt);
  const bool animating = scene_animating_;
  const bool revealing = settle_reveals(rt);
  images_.begin_frame();
  WindowFrame this_frame = frame;
  this_frame.picture_arrivals = images_.arrivals();
  const std::vector<paint::SelectedRange> selected = selection::frame_ranges(rt);
  // The commit that installed the list worked its order out; a list changed since is indexed again.
  commit::index::current_tree_index(rt.nodes, tree);
  rt.input.painted.paint_order.assign(tree.paint_order.begin(), tree.paint_order.end());
  BuiltHover hover(rt, tables_, feed_, &published_);
  // Each build gathers its inputs afresh: a rebuild draws the offsets the requests
  // settled by the build before it moved.
  const auto gather = [&] {
    if (marked_glyphs_) marked_glyphs_->clear();
    content_.begin(rt.nodes,
                   {.device_scale = rt.scale,
                    .encode_srgb = encode_srgb,
                    .srgb_text = rt.srgb_text,
                    .now = frame.anim_t,
                    .text = rt.text_cx.get(),
                    .images = &images_.placer(),
                    .filtered_footprints = marked_glyphs_ ? &*marked_glyphs_ : nullptr},
                   &rt, &images_, fields::field_scrolls(rt.text_cx.get()), &text_flights_);
    using Kept = std::span<const paint::pass::ScrollRequest>;
    const Kept kept = pending_ ? Kept(*pending_) : Kept();
    return &feed_.gather(rt, this_frame, scrolls_, retained, encode_srgb, kept);
  };
  paint::build::BuildInputs in{
      .nodes = rt.nodes,
      .scene = rt.motion.get(),
      .scale = rt.scale,
      .viewport = rt.viewport,
      .frame_time = frame.anim_t,
      .window_blend = frame.window_blend,
      .dark = frame.dark,
      .paint_order = tree.paint_order,
      .any_top_layer = tree.any_top_layer,
      .top_layer_ids = tree.top_layer_ids,
      .focused_key = rt.focused_key,
      .focus_visible = rt.key_state.focus.focus_visible,
      .programmatic_focus = rt.key_state.focus.programmatic_focus,
      .focused_link = rt.key_state.focus.focused_link,
      .selected_ranges = selected,
      // Outside an open modal nothing takes input: no caret, no regions.
      .modal_mask = rt.input.modal ? std::span<const std::uint8_t>(*rt.input.modal) : std::span<const std::uint8_t>(),
      .exiting = rt.key_state.exit_mask.valid ? std::span<const std::uint8_t>(rt.key_state.exit_mask.flags)
                                              : std::span<const std::uint8_t>(),
      .pointer_known = rt.input.pointer.inside,
      .content = &content_,
      .hover = &hover,
      .events = &rt.events,
      .real_time_clock = rt.start_instant.has_value(),
      .effects = gather(),
      .field_scrolls = fields::field_scrolls(rt.text_cx.get()),
      .text = rt.text_cx.get()};
  // True when painting queued events: they want another input and paint pass.
  const bool queued = build_and_settle(in, gather);
  if (scrolls_) hand_painted_scrolls(tables_.effects.painted_scroll, *scrolls_);
  images_.end_frame();
  // A picture whose size painting just learnt may give an image box its ratio: the
  // next frame's aspect watch looks.
  const bool sizes_learnt = images_.sizes().take_changed();
  // Where the platform's input method goes: the focused field's caret.
  rt.key_state.focus.ime_cursor_area.reset();
  if (const std::optional<paint::build::ImeArea> a = tables_.ime_area) {
    rt.key_state.focus.ime_cursor_area = {a->x, a->y, a->w, a->h};
  }
  feed_.finish(rt, retained);
  // The loops of the visible nodes: a running one keeps frames coming.
  const paint::sequences::SequenceWakes& wakes = tables_.effects.wakes;
  if (!hover.published())
    publish_input(tables_, rt.nodes, feed_.index(), rt.input.painted, &published_, feed_.index_fills());
  if (last_paint_) record_last_paint(tables_, rt.nodes, rt.scale, *last_paint_, &recorded_);
  if (rt.rewind_tape) record_tape_frame(rt.rewind_tape, rt.nodes, tables_, frame.anim_t, rt.viewport);
  feed_.flights().record(tables_, rt.nodes);
  // Texts in flight are drawn above the rest of the frame.
  const bool flying = text_flights_.paint(
      rt, tables_.drawn_rect,
      {.now = frame.anim_t, .reduced_motion = rt.reduced_motion, .scale = rt.scale, .text = rt.text_cx.get()},
      tables_.list.instances);
  // The tag table, while kept, covers the text flights' instances too.
  if (in.gpu_springs) paint::pass::pad_tags(tables_.list.instance_tags, tables_.list.instances.size());
  rt.input.regions_stale = false;
  // What the watchers hear in the next input pass, in this order: scroll edges, visible
  // rows, layout changes, drawn places, visibility. A drawn place or a visibility
  // change needs that pass's frame.
  observers_.find_watchers(rt.nodes, feed_.watchers(rt));
  observers_.queue_scroll_edges(rt, scrolls_);
  // A scroll since the frame's commit, or a request this paint settled, moves the
  // stacks' visible rows; their handlers hear of it in the next frame's input pass.
  const bool rows_moved = rt.services.selection->virtual_window_refresh(rt);
  if (collect_layout) collect_layout();
  const bool placed = observers_.queue_drawn_places(rt, tables_.drawn_rect,
                                                    {.scrolls = scrolls_,
                                                     .followers = feed_.growth().followers(),
                                                     .flights = &text_flights_,
                                                     .quiet = frame.layout_quiet});
  const bool seen = observers_.queue_visibility(rt, tables_.drawn_rect);
  const bool watched = placed || seen;
  // Why the next frames are needed: motion still running, a container that still
  // moves on its own, rows of following stacks that still chase their extents, a
  // running loop, snapped edges still easing onto whole pixels.
  const bool scrolling = rt.services.scroll && rt.services.scroll->any_motion(rt);
  const bool growing = feed_.growth().moving();
  const std::uint16_t low =
      (animating ? paint::pass::anim_why::TRACKS : 0) | (growing ? paint::pass::anim_why::GROWTH : 0) |
      (scrolling ? paint::pass::anim_why::SCROLL : 0) | (revealing ? paint::pass::anim_why::REVEAL : 0);
  const paint::pass::PassResult result = paint::pass::pass_result({.low = low,
                                                                   .loop = wakes.running,
                                                                   .scale_settle_snap = tables_.pixel_snap.converging,
                                                                   .video = tables_.effects.frame_needed,
                                                                   .text_flights = flying,
                                                                   .motion = low != 0,
                                                                   .events_queued = watched});
  anim_why_ = result.why;
  // Events the build queued want another input and paint pass, and a picture whose
  // size was just learnt needs a frame for the boxes that take its aspect ratio.
  // A playing video wants the frames that show its next pictures. New visible rows
  // want the frame that tells their list.
  return result.another_frame || queued || sizes_learnt || rows_moved || tables_.effects.frame_needed;
}

void WindowPaint::mark_glyphs(bool on) {
  if (on && !marked_glyphs_) marked_glyphs_.emplace();
  if (!on) marked_glyphs_.reset();
}

}  // namespace kelp::paint::feed
