#include "kelp/paint/build/build.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <variant>

#include "base/fatal.h"
#include "base/spare_nodes.h"
#include "kelp/commit/keep_in_place.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/color.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/shape.h"
#include "kelp/el/unit_separators.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/box.h"
#include "kelp/paint/build/cache_scan.h"
#include "kelp/paint/build/clip_scopes.h"
#include "kelp/paint/build/colours.h"
#include "kelp/paint/build/decoration_scan.h"
#include "kelp/paint/build/geometry.h"
#include "kelp/paint/build/gradients.h"
#include "kelp/paint/build/inset_shadows.h"
#include "kelp/paint/build/motion_mask.h"
#include "kelp/paint/build/node_clip.h"
#include "kelp/paint/build/node_snap.h"
#include "kelp/paint/build/opacity.h"
#include "kelp/paint/build/plain_content.h"
#include "kelp/paint/build/scene_slots.h"
#include "kelp/paint/build/top_layer.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/paint/cache_layer.h"
#include "kelp/runtime/reads/effective_clip.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/emit.h"
#include "kelp/text/paint/box_fill.h"

namespace kelp::paint::build {

namespace {

using el::MotionProp;

const EffectInputs& no_effects() {
  static const EffectInputs none;
  return none;
}

// The cached layer whose scope is open.
struct PendingCache {
  std::size_t owner = 0;
  std::uint64_t node = 0;
  std::uint64_t key = 0;
  std::uint64_t pictures = 0;  // the subtree's picture sum
  CacheDecision decision;
  Vec4 rect;  // x, y, width, height
  float scale = 1;
  float device_scale = 1;
  std::uint64_t work_at_open = 0;
};

using commit::FlatNode;

struct Walk {
  const BuildInputs& in;
  PaintTables& out;
  Stream stream;
  LayerScopeStack stack;
  const EffectInputs& ex;
  bool use_paint_order = false;
  FocusRingChoice ring;      // where the keyboard focus ring goes this frame
  std::size_t position = 0;  // the next visit position
  std::optional<PendingCache> pending_cache;
  // Every node is visited once, in flat order: the per-node tables are written, not reset.
  bool visits_every_node = false;
  // What the visit's content painting recorded to be kept, and whether it may be.
  KeptContent kept_content;
  std::optional<bool> content_kept;
  // How the content painter tells which texts it keeps, asked once per build.
  KeepRule keep_rule = KeepRule::ask;
};

const el::Decoration* decoration_of(const FlatNode& n) { return paint_of(n).decoration.get(); }

// Whether a parent in the paint-order list needs its children painted in its own group:
// a group the walk in paint order would break open. The translucent-group marks and the
// cache roots are those the pre-passes of this build found.
bool needs_group(const BuildInputs& in, const EffectTables& e, std::size_t a) {
  const FlatNode& n = in.nodes[a];
  if (!e.translucent.marks.empty() && e.translucent.marks[a] != 0) return true;
  if (is_cache_root(n)) return true;
  if (node_clip_radii(n, {}) || group_rest_pair(n) || paint_of(n).opacity < 1.0f) return true;
  if (n.visual && n.visual->loop && sequences::drives_value(*n.visual->loop)) return true;  // fades with its loop
  const auto r = in.scene->resolved(n.id);
  return r && ((r->opacity > 0 && r->opacity < 1.0f) || r->blur > 0 || std::fabs(r->rotation) > 1e-6f);
}

bool decide_paint_order(const BuildInputs& in, const EffectInputs& ex, const EffectTables& e) {
  const auto order = in.paint_order;
  if (in.any_top_layer || !ex.flights.empty() || ex.sticky_present) return !order.empty();
  for (std::size_t k = 1; k < order.size(); ++k) {
    const FlatNode& b = in.nodes[order[k]];
    if (b.parent && *b.parent == order[k - 1] && needs_group(in, e, order[k - 1])) return true;
  }
  return false;
}

void start_effects(Walk& w) {
  const EffectInputs& ex = w.ex;
  EffectTables& e = w.out.effects;
  const auto nodes = w.in.nodes;
  const std::size_t n = nodes.size();
  e.materials.clear();
  e.surface_signature = 0;
  e.frame_needed = false;
  e.backdrops = 0;
  e.sticky_shift.clear();
  if (ex.sticky_present) e.sticky_shift.assign(n, 0.0f);
  e.stuck_clip_tops.clear();
  // Only sticky placement reads the bounds the walk hands down.
  e.bounds.clear();
  e.scroll_container.clear();
  if (ex.sticky_present) {
    e.bounds.assign(n, ContentBounds{});
    e.scroll_container.assign(n, std::nullopt);
  }
  while (!e.painted_scroll.empty())
    base::spare_nodes::remove(e.painted_scroll, e.painted_scroll.begin(), e.spare_painted_scroll);
  e.scroll_slot.reset();
  e.help_labels.clear();
  e.unseen.clear();
  e.scale_settling = false;
  e.wakes.clear();
  const DecorationScan decorations =
      ex.marked_nodes ? scan_decorations(nodes, *ex.marked_nodes, ex.cache_layers, ex.group_translucency)
                      : scan_decorations(nodes, ex.cache_layers, ex.group_translucency);
  // Without a parent that fades its children as groups every mark would be 0: an empty
  // table reads as that.
  if (decorations.group_fade) {
    mark_translucent(nodes, w.in.paint_order, *w.in.scene, ex.sequences, e.translucent);
  } else {
    e.translucent.marks.clear();
    e.translucent.group_hover.clear();
  }
  if (ex.cache_layers) {
    scan_cache(nodes, decorations.first_cache_root, ex.cache_facts, ex.material_option, e.cache);
    SaltInputs salt = ex.salt;
    salt.selected = w.in.selected_ranges;  // a selection change repaints the highlight in a cached layer
    e.cache.salt = frame_salt(salt);
  } else {
    e.cache.clear();
  }
  if (ex.growth) {
    build_growth_tables(nodes, *ex.growth, e.growth);
  } else {
    e.growth.offset.assign(n, 0.0f);
    e.growth.height.assign(n, -1.0f);
    e.growth.reveal.assign(n, -1.0f);
    e.growth.pushes.clear();
  }
}

// The later of now and the expected presentation, on a real-time clock only.
std::optional<std::chrono::steady_clock::time_point> present_instant(const BuildInputs& in) {
  if (!in.real_time_clock) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  return in.presentation ? std::max(now, *in.presentation) : now;
}

// The text frame starts with the build: the glyph atlas keeps the pages this frame uses
// and the text caches are trimmed. Leaving elements are painted afresh in every frame,
// so no glyph instance outlives its frame and no further page is kept.
void start_text_frame(const Walk& w) {
  if (w.in.text) text::begin_paint(*w.in.text, w.out.pixel_snap.frame, 0);
}

// The per-node tables at the frame's size. A walk that visits every node in flat order
// writes each entry before any later node reads it, so the entries are only resized;
// a walk in paint order may leave nodes out, whose entries start from the defaults.
void size_node_tables(PaintTables& out, std::size_t n, bool visits_every_node) {
  out.stored.assign(n, 0);
  if (visits_every_node) {
    out.states.resize(n);
    out.drawn_rect.resize(n);
    out.drawn_scale.resize(n, 1.0f);
    out.on_screen.resize(n, 0);
    return;
  }
  out.states.assign(n, PaintState{});
  out.drawn_rect.assign(n, DrawnRect{});
  out.drawn_scale.assign(n, 1.0f);
  out.on_screen.assign(n, 0);
}

// A node without a resolved scene record paints nothing: its entries hold the defaults.
void leave_unpainted(Walk& w, std::size_t i) {
  if (!w.visits_every_node) return;  // the tables were reset at the frame's start
  PaintTables& out = w.out;
  out.states[i] = PaintState{};
  out.drawn_rect[i] = DrawnRect{};
  out.drawn_scale[i] = 1.0f;
  out.on_screen[i] = 0;
}

// What the build is made against beyond each node's inputs; see VisitMemo.
VisitFrame visit_frame_of(const Walk& w) {
  const BuildInputs& in = w.in;
  const auto b = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  return {.scene = in.scene,
          .scale = b(in.scale),
          .viewport_w = b(in.viewport[0]),
          .viewport_h = b(in.viewport[1]),
          .view_offset_y = b(in.view_offset_y.value_or(0.0f)),
          .has_view_offset = in.view_offset_y.has_value(),
          .srgb_blend = in.srgb_blend,
          .window_blend = in.window_blend,
          .dark = in.dark,
          .content = in.content != nullptr,
          .eligible = w.visits_every_node && !in.gpu_springs && w.ex.flights.empty() && !w.ex.sticky_present &&
                      !in.any_top_layer};
}

void start_frame(Walk& w) {
  PaintTables& out = w.out;
  start_text_frame(w);
  out.present_instant = present_instant(w.in);
  const std::size_t n = w.in.nodes.size();
  out.list.instances.clear();
  out.list.surfaces.clear();
  out.list.instance_tags.clear();
  out.spring_ids.clear();
  out.regions.clear();
  out.ime_area.reset();
  out.turns.clear();
  out.cached_instances = 0;
  w.keep_rule = w.in.content ? w.in.content->keep_rule() : KeepRule::ask;
  // The pre-passes (translucent-group marks, cache-layer eligibility, growth rows) come
  // before the paint-order decision, which reads their marks.
  start_effects(w);
  w.use_paint_order = decide_paint_order(w.in, w.ex, out.effects);
  w.visits_every_node = !w.use_paint_order;
  size_node_tables(out, n, w.visits_every_node);
  out.node_ids.resize(n);
  begin_scene_slots(out.scene_slots, n);
  begin_geometry_memo(out.geometry_memo, n);
  begin_plain_snap_memo(out.plain_snap_memo, n);
  begin_plain_box_memo(out.plain_box_memo, n);
  const std::uint64_t tracks_change = w.in.scene ? w.in.scene->store.change_stamp() : 0;
  begin_visit_memo(out.visit_memo, visit_frame_of(w), n, tracks_change);
  w.ring = choose_focus_ring(
      w.in.nodes,
      {.focused_key = w.in.focused_key, .focus_visible = w.in.focus_visible, .focused_link = w.in.focused_link});
  pixel_snap::begin_frame(out.pixel_snap, w.in.viewport[0] * w.in.scale, w.in.viewport[1] * w.in.scale,
                          w.in.frame_time);
}

// The state a node starts from: its parent's as stored in this build, else the defaults.
void enter_state(const Walk& w, const FlatNode& n, PaintState& st) {
  if (n.parent) {
    if (*n.parent >= w.out.states.size()) base::fatal("parent index outside the paint states");
    if (w.out.stored[*n.parent]) {
      st = w.out.states[*n.parent];
    } else {
      st = PaintState{};
    }
    return;
  }
  st = PaintState{};
  const float y = w.in.view_offset_y ? -*w.in.view_offset_y : -0.0f;
  st.translation[1] = y;
  st.layout_shift[1] = y;
}

bool next_is_child(const Walk& w, std::size_t i) {
  const auto& nodes = w.in.nodes;
  std::optional<std::size_t> next;
  if (w.use_paint_order) {
    if (w.position < w.in.paint_order.size()) next = w.in.paint_order[w.position];
  } else if (i + 1 < nodes.size()) {
    next = i + 1;
  }
  return next && nodes[*next].parent && *nodes[*next].parent == i;
}

el::Color hover_colour(const FlatNode& n) { return paint_of(n).further_colors[0]; }
el::Color press_colour(const FlatNode& n) { return paint_of(n).further_colors[1]; }

// Whether a press scales the node.
bool press_scales(const FlatNode& n) {
  const el::HoverStyle* s = n.visual ? n.visual->hover_style.get() : nullptr;
  return s && s->press_scale.has_value();
}

// The node's press scale as the press moves it; 1 when a press does not scale it.
float press_scale_of(const kelp_motion::Scene& scene, const FlatNode& n) {
  if (!press_scales(n)) return 1.0f;
  return scene.scalar(n.id, prop_id(MotionProp::press_scale)).value_or(1.0f);
}

// A scale track of the node runs: its scale, presence, press scale or animated element scale.
bool scale_running(const kelp_motion::Scene& scene, const FlatNode& n) {
  const kelp_motion::Store& store = scene.store;
  if (store.track_count() == 0) return false;
  return store.is_running(n.id, kelp_motion::prop::Scale) || store.is_running(n.id, kelp_motion::prop::Presence) ||
         (press_scales(n) && store.is_running(n.id, prop_id(MotionProp::press_scale))) ||
         (n.scale_tracked && store.is_running(n.id, prop_id(MotionProp::element_scale)));
}

bool has_gradient(const el::Decoration* d) { return d && (d->gradient || d->fill_gradient); }

// The parts a node paints of its own, for the opacity and group decisions.
int own_parts(const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  int parts = 0;
  if (paint_of(n).border_width > 0 && paint_of(n).border_color.a > 0) ++parts;
  if (has_gradient(d)) ++parts;
  if (paint_of(n).background.a > 0) ++parts;
  if (d && d->shape) ++parts;
  if (d && d->image) ++parts;
  if (d && d->icon) ++parts;
  if (d && !d->shadows.empty()) ++parts;
  if (n.text) ++parts;
  return parts;
}

// How many pieces a node's vector shape draws: a fill is one, a stroke one a segment
// (one more when it is closed). Two pieces overlap where they meet.
int shape_segments(const el::Shape& shape) {
  int total = 0;
  for (const el::ShapeItem& item : shape.items) {
    if (const auto* stroke = std::get_if<el::Stroke>(&item)) {
      const auto points = static_cast<int>(stroke->points.size());
      total += stroke->closed ? points : std::max(points - 1, 0);
    } else {
      ++total;
    }
  }
  return total;
}

// Corner radii of the box in device pixels, limited to half the shorter side.
std::array<float, 4> box_radii(const kelp_motion::ResolvedNode& r, const FlatNode& n, float geometry_scale,
                               const Vec4& box) {
  const float limit = nan_max(nan_min(box.z, box.w) * 0.5f, 0.0f);
  std::array<float, 4> out = shown_radii(r.radii, paint_of(n).radii);
  for (float& corner : out) corner = nan_min(corner * geometry_scale, limit);
  return out;
}

// How far a stuck element's own stuck shadows show: fully from a shift of 8 points.
float stuck_amount(const Walk& w, const FlatNode& n) {
  const auto& shift = w.out.effects.sticky_shift;
  const auto i = static_cast<std::size_t>(&n - w.in.nodes.data());
  if (!w.ex.sticky_present || i >= shift.size()) return 0;
  return std::fmin(std::fabs(shift[i]) * 0.125f, 1.0f);
}

// The own shadows rest while `quiet` (hover within focus); the stuck ones never do.
void paint_shadows(Walk& w, const FlatNode& n, const BoxRecord& box, bool quiet) {
  const el::Decoration* d = decoration_of(n);
  const std::size_t own = d && !quiet ? d->shadows.size() : 0;
  const kelp_motion::Scene& scene = *w.in.scene;
  for (std::size_t i = 0; i < own; ++i) {
    el::BoxShadow s = d->shadows[i];
    const el::Color colour =
        i < el::shadow_slots ? animated_colour(scene, n.id, prop_id(MotionProp::shadow_colour, i), s.color) : s.color;
    if (!(colour.a > 0) || s.inset) continue;
    if (i < el::shadow_slots && has_live_track(scene, n.id, prop_id(MotionProp::shadow, i))) {
      // The four lanes: offset x, offset y, blur, spread.
      if (const auto g = scene.rect(n.id, prop_id(MotionProp::shadow, i))) {
        s.x = g->x;
        s.y = g->y;
        s.blur = std::fmax(g->width, 0.0f);
        s.spread = g->height;
      }
    }
    paint_shadow(w.stream.list.instances, s, colour, box);
  }
  // The stuck shadows follow, with their stored colours: the animated shadow properties
  // belong to the own list.
  const el::StickySpec* sticky = n.visual ? n.visual->sticky.get() : nullptr;
  if (!sticky || sticky->stuck_shadows.empty()) return;
  const float v = stuck_amount(w, n);
  for (const el::BoxShadow& s : sticky->stuck_shadows) {
    el::Color colour = s.color;
    colour.a *= v;
    if (colour.a > 0 && !s.inset) paint_shadow(w.stream.list.instances, s, colour, box);
  }
}

struct NodeBox {
  bool painted = false;
  float paint_opacity = 1;
  Border border;
  BoxColours colours;
  std::array<float, 4> signed_radii{};
  std::optional<std::size_t> wrapped_slot;  // an effect slot inside a layer of its own
};

// The vertical and stop gradients, then the video's surface record.
void paint_between(Walk& w, const FlatNode& n, const BoxRecord& box, const BoxColours& colours, const PaintState& st) {
  const BuildInputs& in = w.in;
  const el::Decoration* d = decoration_of(n);
  auto& list = w.stream.list;
  const GradientBox gb{.rect = box.rect,
                       .signed_radii = box.signed_radii,
                       .paint_opacity = box.paint_opacity,
                       .geometry_scale = box.geometry_scale,
                       .srgb_blend = in.srgb_blend,
                       .fill = colours.fill,
                       .fill_alpha = colours.fill_alpha,
                       .clip = box.clip,
                       .fades = box.fades};
  const bool vertical = d && d->gradient;
  const el::Color top =
      animated_colour(*in.scene, n.id, prop_id(MotionProp::gradient_start), vertical ? (*d->gradient)[0] : el::Color{});
  const el::Color bottom =
      animated_colour(*in.scene, n.id, prop_id(MotionProp::gradient_end), vertical ? (*d->gradient)[1] : el::Color{});
  push_vertical_gradient(list.instances, gb, top, bottom, vertical);
  if (d && d->fill_gradient) {
    std::vector<el::Color> colours_now;
    colours_now.reserve(d->fill_gradient->stops.size());
    for (std::size_t i = 0; i < d->fill_gradient->stops.size(); ++i) {
      const el::Color c = d->fill_gradient->stops[i].color;
      colours_now.push_back(
          i < el::radial_slots ? animated_colour(*in.scene, n.id, prop_id(MotionProp::radial_colour, i), c) : c);
    }
    push_stop_gradient(list.instances, gb, *d->fill_gradient, colours_now);
  }
  if (d && d->video) {
    EffectTables& e = w.out.effects;
    if (w.ex.video && d->video->surface) {
      if (const auto frame = w.ex.video->paint_video(*d->video->surface)) {
        if (frame->playing) e.frame_needed = true;
        e.surface_signature += surface_signature_term(w.ex.video->identity(*d->video->surface), frame->generation);
      }
    }
    list.surfaces.push_back(surface_record(*d->video,
                                           {.rect = box.rect,
                                            .signed_radii = box.signed_radii,
                                            .clip = box.clip,
                                            .fades = box.fades,
                                            .fade_origin = st.clip.origin,
                                            .paint_opacity = box.paint_opacity},
                                           list.instances.size()));
  }
}

// The own shadows drawn inside the box, coloured and shaped as animated.
// The inset shadows to draw, in order: the own ones (resting while `quiet`,
// hover within focus), then the stuck ones with their stored colours faded in
// by the stuck amount.
std::vector<std::pair<el::BoxShadow, el::Color>> inset_shadows_of(const Walk& w, const FlatNode& n, bool quiet) {
  std::vector<std::pair<el::BoxShadow, el::Color>> out;
  const kelp_motion::Scene& scene = *w.in.scene;
  const el::Decoration* d = decoration_of(n);
  const std::size_t own = d && !quiet ? d->shadows.size() : 0;
  for (std::size_t i = 0; i < own; ++i) {
    el::BoxShadow s = d->shadows[i];
    if (!s.inset) continue;
    const el::Color colour =
        i < el::shadow_slots ? animated_colour(scene, n.id, prop_id(MotionProp::shadow_colour, i), s.color) : s.color;
    if (!(colour.a > 0)) continue;
    if (i < el::shadow_slots && has_live_track(scene, n.id, prop_id(MotionProp::shadow, i))) {
      if (const auto g = scene.rect(n.id, prop_id(MotionProp::shadow, i))) {
        s.x = g->x;
        s.y = g->y;
        s.blur = std::fmax(g->width, 0.0f);
        s.spread = g->height;
      }
    }
    out.emplace_back(s, colour);
  }
  const el::StickySpec* sticky = n.visual ? n.visual->sticky.get() : nullptr;
  const float v = sticky ? stuck_amount(w, n) : 0.0f;
  if (!(v > 0)) return out;
  for (const el::BoxShadow& s : sticky->stuck_shadows) {
    el::Color colour = s.color;
    colour.a *= v;
    if (s.inset && colour.a > 0) out.emplace_back(s, colour);
  }
  return out;
}

// Whether the box holds its border ring back for inset shadows: some own
// shadow is inset, or a stuck one while the stuck list shows.
bool holds_ring_for_insets(const Walk& w, const FlatNode& n) {
  const auto inset = [](const el::BoxShadow& s) { return s.inset; };
  const el::Decoration* d = decoration_of(n);
  if (d && std::ranges::any_of(d->shadows, inset)) return true;
  const el::StickySpec* sticky = n.visual ? n.visual->sticky.get() : nullptr;
  return sticky && stuck_amount(w, n) > 0 && std::ranges::any_of(sticky->stuck_shadows, inset);
}

std::optional<RingStyle> ring_of(const Walk& w, const FlatNode& n) {
  const BuildInputs& in = w.in;
  const el::Decoration* d = decoration_of(n);
  const el::ControlRecord* rec = n.interaction.get();
  const auto i = static_cast<std::size_t>(&n - in.nodes.data());
  const bool focused_node = w.ring.standard_ring && w.ring.focused_node == i;
  // Without the standard ring, an interaction record or an outline no ring is chosen.
  if (!focused_node && !rec && !(d && d->outline)) return std::nullopt;
  std::optional<el::Outline> outline;
  if (d && d->outline) {
    // Only the element's own outline follows its animated colour.
    outline = *d->outline;
    outline->color = animated_colour(*in.scene, n.id, prop_id(MotionProp::outline_colour), outline->color);
  }
  RingInputs ri{.focused_node = focused_node,
                .runtime_style = w.ex.focus_style,
                .default_style = w.ex.default_ring,
                .interaction = rec,
                .focused_key = in.focused_key,
                .node_key = n.key_path,
                .in_focused = w.ex.window_focused && in.focused_key && focus_within(n.key_path, *in.focused_key),
                .outline = outline};
  return choose_ring(ri);
}

// Whether the node has any box layer to draw: shadows, fill, state overlay, border,
// gradients, video, inset shadows, effect slot, focus ring or outline. A node with no
// decoration, no interaction record, no stuck shadows, a clear fill, no state colours,
// no border and no ring this frame draws none of them, whatever its box, so its box
// layers are not worked out. A live track on the fill or a state colour may bring one.
bool has_box_layers(const Walk& w, const FlatNode& n, std::size_t i) {
  if (decoration_of(n) || n.interaction) return true;
  if (n.visual && n.visual->sticky && !n.visual->sticky->stuck_shadows.empty()) return true;
  if (w.ring.standard_ring && w.ring.focused_node == i) return true;
  const el::PaintProps& p = paint_of(n);
  if (p.border_width > 0 || p.background.a != 0 || hover_colour(n).a > 0 || press_colour(n).a > 0) return true;
  const kelp_motion::Scene& scene = *w.in.scene;
  return has_live_track(scene, n.id, prop_id(MotionProp::fill)) ||
         has_live_track(scene, n.id, prop_id(MotionProp::hover_colour)) ||
         has_live_track(scene, n.id, prop_id(MotionProp::press_colour));
}

// The key of a plain box's layers (see PlainBoxMemo): every value its box layers follow
// from, read as the drawing below reads them. None for a box that is not plain.
std::optional<PlainBoxKey> plain_box_key_of(const Walk& w, const FlatNode& n, const kelp_motion::ResolvedNode& r,
                                            const PaintState& st, const Vec4& snapped, float total_scale, float factor,
                                            bool material) {
  const auto i = static_cast<std::size_t>(&n - w.in.nodes.data());
  if (material || decoration_of(n) || n.interaction || (n.visual && n.visual->sticky)) return std::nullopt;
  if (w.ring.standard_ring && w.ring.focused_node == i) return std::nullopt;
  const BuildInputs& in = w.in;
  const kelp_motion::Scene& scene = *in.scene;
  const el::PaintProps& p = paint_of(n);
  const StateInputs state{.hover_colour = hover_colour(n), .press_colour = press_colour(n)};
  const kelp_motion::PropId bottom = prop_id(MotionProp::bottom_border_colour);
  const el::Color border = animated_colour(scene, n.id, prop_id(MotionProp::border_colour), p.border_color);
  return plain_box_key({.snapped = snapped,
                        .scene_radii = r.radii,
                        .declared_radii = p.radii,
                        .total_scale = total_scale,
                        .device_scale = in.scale,
                        .paint_opacity = factor,
                        .clip = st.clip.rect,
                        .fades = st.clip.fades,
                        .fill = animated_colour(scene, n.id, prop_id(MotionProp::fill), p.background),
                        .overlay = state_overlay(scene, n.id, state, in.srgb_blend),
                        .border_width = p.border_width,
                        .border_colour = border,
                        .bottom_track = has_live_track(scene, n.id, bottom),
                        .bottom_colour = animated_colour(scene, n.id, bottom, p.border_color),
                        .srgb_blend = in.srgb_blend,
                        .window_blend = in.window_blend});
}

NodeBox paint_box(Walk& w, const FlatNode& n, const kelp_motion::ResolvedNode& r, const PaintState& st,
                  const Vec4& snapped, float total_scale, float factor, std::optional<float> material_radius) {
  const BuildInputs& in = w.in;
  const el::Decoration* d = decoration_of(n);
  const float ds = in.scale;
  const float gs = total_scale * ds;
  NodeBox nb{.painted = true, .paint_opacity = factor};
  const auto i = static_cast<std::size_t>(&n - in.nodes.data());
  const bool layers = has_box_layers(w, n, i);
  const std::optional<PlainBoxKey> plain =
      layers ? plain_box_key_of(w, n, r, st, snapped, total_scale, factor, material_radius.has_value()) : std::nullopt;
  if (plain) {
    if (const auto kept = replay_plain_box(w.out.plain_box_memo, i, *plain, w.stream.list.instances)) {
      nb.border = kept->border;
      nb.colours = kept->colours;
      nb.signed_radii = kept->signed_radii;
      return nb;
    }
  }
  const std::size_t first_instance = w.stream.list.instances.size();
  BoxRecord box;
  box.rect = {snapped.x, snapped.y, snapped.z - snapped.x, snapped.w - snapped.y};
  box.radii = box_radii(r, n, gs, box.rect);
  box.signed_radii = box.radii;
  if (continuous_corners(n)) {
    for (float& q : box.signed_radii) q = -q;
  }
  // Content painting still reads the box's corners.
  if (!layers) {
    nb.signed_radii = box.signed_radii;
    return nb;
  }
  box.geometry_scale = gs;
  box.device_scale = ds;
  box.paint_opacity = factor;
  box.clip = st.clip.rect;
  box.fades = st.clip.fades;
  box.srgb_blend = in.srgb_blend;
  const el::Color fill = animated_colour(*in.scene, n.id, prop_id(MotionProp::fill), paint_of(n).background);
  const bool gradient = has_gradient(d) || (d && d->video);
  const bool shadows = d && !d->shadows.empty();
  if (material_radius) {
    box.hole = true;
    box.hole_radius = *material_radius;
  } else if (shadows && fill.a >= 1 && factor < 1) {
    box.hole = true;
    const float m = std::fmax(std::fmax(box.radii[0], box.radii[1]), std::fmax(box.radii[2], box.radii[3]));
    box.hole_radius = continuous_corners(n) ? -m : m;
  }
  box.solid = shadows && fill.a >= 1 && factor >= 1 && !gradient;
  const el::ControlRecord* control = n.interaction.get();
  const bool quiet =
      control && control->quiet_hover_in_focus && in.focused_key && focus_within(*in.focused_key, n.key_path);
  paint_shadows(w, n, box, quiet);
  box.radii = box.signed_radii;

  StateInputs state{
      .hover_colour = hover_colour(n),
      .press_colour = press_colour(n),
      .focus_tint = control ? control->focus_tint : std::nullopt,
      .focus_tinted = (in.focus_visible || in.programmatic_focus) && in.focused_key && *in.focused_key == n.key_path,
      .hover_suppressed = quiet};
  const Vec4 overlay = state_overlay(*in.scene, n.id, state, in.srgb_blend);
  // The fill as animated was read above; a host-drawn material leaves the box unfilled.
  const el::Color shown_fill =
      material_radius ? animated_colour(*in.scene, n.id, prop_id(MotionProp::fill), el::Color{}) : fill;
  nb.colours = box_colours_of(shown_fill, overlay, true, gradient, in.srgb_blend);
  BorderInputs bi{.width_points = paint_of(n).border_width,
                  .colour = paint_of(n).border_color,
                  .bottom_colour = d ? d->bottom_border_color : std::nullopt,
                  .per_side = d && d->per_side,
                  .side_widths = d ? d->side_widths : std::array<float, 4>{},
                  .device_scale = ds,
                  .node_scale = total_scale,
                  .paint_opacity = factor,
                  .srgb_blend = in.srgb_blend};
  nb.border = border_of(*in.scene, n.id, bi);
  // Inset shadows sit inside the border, a dashed one included: its widths are taken first.
  const std::array<float, 4> sides{nb.border.sides[3], nb.border.sides[0], nb.border.sides[1], nb.border.sides[2]};
  std::optional<Instance> dashed;
  if (d && d->border_dash) {
    // A dashed border is drawn by its own instance, never by the box.
    dashed = dashed_border(nb.border, *d->border_dash, box);
    nb.border.colour = {};
    nb.border.width = 0;
    nb.border.kind = 0;
    nb.border.visible = false;
  }
  const auto insets = inset_shadows_of(w, n, quiet);
  const bool defer = nb.border.visible && nb.border.width > 0 && holds_ring_for_insets(w, n);
  // One captured pointer keeps the callable in place, without a heap block per node.
  const struct {
    Walk& w;
    const FlatNode& n;
    const BoxRecord& box;
    const NodeBox& nb;
    const PaintState& st;
  } ctx{w, n, box, nb, st};
  const std::function<void()> between = [c = &ctx] { paint_between(c->w, c->n, c->box, c->nb.colours, c->st); };
  push_box(w.stream.list.instances, box,
           {.colours = nb.colours,
            .border = nb.border,
            .has_gradient = d && d->gradient,
            .defer_border = defer,
            .between = &between});
  // Most boxes have none of these layers; their inputs are not gathered for nothing.
  if (!insets.empty() || defer || dashed) {
    push_inset_layers(w.stream.list.instances, box, insets,
                      {.sides = sides, .defer_border = defer, .border = nb.border, .dashed = std::move(dashed)});
  }
  if (d && d->effect) {
    nb.wrapped_slot = push_effect(w.stream.list.instances, *d->effect, st.spring_node,
                                  {.rect = box.rect,
                                   .signed_radii = box.signed_radii,
                                   .clip = box.clip,
                                   .fades = box.fades,
                                   .paint_opacity = factor},
                                  gs);
  }
  if (const auto ring = ring_of(w, n)) {
    if (const auto inst = ring_instance(*ring, {.rect = box.rect,
                                                .signed_radii = box.signed_radii,
                                                .device_scale = ds,
                                                .node_scale = total_scale,
                                                .paint_opacity = factor,
                                                .srgb_blend = in.srgb_blend,
                                                .clip = box.clip,
                                                .fades = box.fades})) {
      w.stream.list.instances.push_back(*inst);
    }
  }
  nb.signed_radii = box.signed_radii;
  if (plain) {
    keep_plain_box(w.out.plain_box_memo, i, *plain,
                   {.border = nb.border, .colours = nb.colours, .signed_radii = nb.signed_radii},
                   std::span(w.stream.list.instances).subspan(first_instance));
  }
  return nb;
}

// The node's hole in device pixels: centre, clear and whole radius.
std::optional<std::array<float, 4>> cutout_of(const el::Decoration* d, const Vec4& box, float s) {
  if (!d || !d->cutout) return std::nullopt;
  const el::CutoutCircle& c = *d->cutout;
  return std::array<float, 4>{c.x * s + box.x, c.y * s + box.y, c.clear_radius * s, c.whole_radius * s};
}

bool paints_a_box(const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  return (paint_of(n).border_width > 0 && paint_of(n).border_color.a > 0) || paint_of(n).background.a > 0 ||
         hover_colour(n).a > 0 || press_colour(n).a > 0 || has_gradient(d);
}

// The box (x0, y0, x1, y1) comes within its reach and two pixels of the clip.
bool within_reach(const Vec4& b, const Vec4& clip, float reach) {
  const float m = reach + 2;
  return b.z >= clip.x - m && b.x <= clip.z + m && b.w >= clip.y - m && b.y <= clip.w + m;
}

bool is_leaving(const BuildInputs& in, std::size_t i) { return i < in.exiting.size() && in.exiting[i] != 0; }

// Whether a leaving copy of node i (an exit ghost with its key path) can still be seen.
bool outgoing_copy_shows(const Walk& w, std::size_t i) {
  const auto nodes = w.in.nodes;
  const std::size_t n = std::min(w.in.exiting.size(), nodes.size());
  for (std::size_t j = 0; j < n; ++j) {
    if (j == i || w.in.exiting[j] == 0 || nodes[j].key_path != nodes[i].key_path) continue;
    const auto r = w.in.scene->resolved(nodes[j].id);
    if (r && r->opacity > 0) return true;
  }
  return false;
}

bool inside_modal(const BuildInputs& in, std::size_t i) {
  if (in.modal_mask.empty()) return true;
  return i < in.modal_mask.size() && in.modal_mask[i] == 1;
}

float& edge_of(Vec4& r, std::size_t side) { return side == 0 ? r.x : side == 1 ? r.y : side == 2 ? r.z : r.w; }
float edge_of(const Vec4& r, std::size_t side) { return side == 0 ? r.x : side == 1 ? r.y : side == 2 ? r.z : r.w; }

// The soft edge (width, origin) one side of a stuck node inherits from the nodes between
// its parent `start` and its scroll container, without the container's own scroll-edge
// fade: `own` picks the own clip set, else the children's.
namespace sticky {
std::pair<float, float> fade_of(const Walk& w, std::size_t start, std::size_t container, std::size_t side, bool own) {
  const auto nodes = w.in.nodes;
  const float unbounded = side < 2 ? -1e6f : 1e6f;
  if (start == container) {
    const auto p = nodes[start].parent;
    const PaintState fresh;
    const PaintState& ps = p && w.out.stored[*p] ? w.out.states[*p] : fresh;
    const ClipSet& cs = own ? ps.clip : ps.child_clip;
    return {cs.fades[side], edge_of(cs.origin, side)};
  }
  const auto parent = nodes[start].parent;
  if (!parent) base::fatal("sticky fade above the root");
  const auto [width, origin] = fade_of(w, *parent, container, side, own);
  ClipSet merged;
  merged.fades[side] = width;
  edge_of(merged.origin, side) = origin;
  const DrawnRect& r = w.out.drawn_rect[start];
  const float ds = w.in.scale;
  const Vec4 edges{r.x * ds, r.y * ds, (r.x + r.w) * ds, (r.y + r.h) * ds};
  const el::Decoration* d = decoration_of(nodes[start]);
  if (d && d->edge_fade) {
    const el::EdgeFade& f = *d->edge_fade;
    Fades4 declared{f.left, f.top, f.right, f.bottom};
    for (float& x : declared) x *= w.out.states[start].zoom * ds;
    merge_fades(merged, declared, edges);
  }
  const float reveal = w.out.effects.growth.reveal[start];
  if (reveal >= 0) merge_fades(merged, {0, 0, 0, reveal * ds}, edges);
  if (own && w.out.states[start].clip.fades[side] == 0) return {0, unbounded};
  return {merged.fades[side], edge_of(merged.origin, side)};
}
}  // namespace sticky

// The hand-over factor of a stuck top header against the next top-sticky sibling.
float handoff_of(const Walk& w, std::size_t i, const el::StickySpec& spec, float stuck_top, float ty) {
  const auto nodes = w.in.nodes;
  const auto& growth = w.out.effects.growth.offset;
  for (std::size_t j = i + 1; j < nodes.size(); ++j) {
    const FlatNode& m = nodes[j];
    if (m.parent != nodes[i].parent || !m.visual || !m.visual->sticky) continue;
    if (m.visual->sticky->edge != StickyEdge::Top) continue;
    const auto r = w.in.scene->resolved(m.id);
    if (!r) return 1.0f;
    const float oy = w.in.scene->value2(m.id, kelp_motion::prop::Offset).value_or(std::array<float, 2>{0, 0})[1];
    const float next_top = r->rect[1] - oy + ty + growth[j] - growth[i];
    return handoff_factor(next_top, stuck_top, spec.handoff_distance, spec.handoff_length);
  }
  return 1.0f;
}

// Sticky placement: the shift along the sticky axis, the hand-over factor of a stuck top
// header, and the clip top its container raised for it given back.
float place_sticky(Walk& w, std::size_t i, const kelp_motion::ResolvedNode& r, PaintState& st) {
  const auto nodes = w.in.nodes;
  const FlatNode& n = nodes[i];
  EffectTables& e = w.out.effects;
  if (!w.ex.sticky_present) return 1.0f;
  const std::optional<commit::keep_in_place::StickyPlacement> placed = commit::keep_in_place::spec_of(n, w.ex.kept);
  if (!placed) return 1.0f;
  const ContentBounds b = n.parent ? e.bounds[*n.parent] : ContentBounds{};
  const auto motion = w.in.scene->value2(n.id, kelp_motion::prop::Offset).value_or(std::array<float, 2>{0, 0});
  const float gh = e.growth.height[i];
  const float h = gh >= 0 ? gh : r.rect[3];
  const float ty = st.translation[1];
  const StickyExtent ext{.top = r.rect[1] - motion[1] + ty,
                         .left = r.rect[0] - motion[0] + st.translation[0],
                         .width = r.rect[2],
                         .height = h};
  const StickyEdge edge = placed->edge;
  const float shift = sticky_shift({.inset = placed->inset, .edge = edge, .flag = placed->flag}, b, ext);
  e.sticky_shift[i] = shift;
  if (n.parent) {
    for (const auto& [owner, top] : e.stuck_clip_tops) {
      if (owner == *n.parent) {
        st.clip.rect.y = top;
        break;
      }
    }
  }
  const el::StickySpec* declared = n.visual ? n.visual->sticky.get() : nullptr;
  const float factor = edge == StickyEdge::Top && declared && (declared->handoff & 1u)
                           ? handoff_of(w, i, *declared, ext.top + shift, ty)
                           : 1.0f;
  std::size_t side = 0;
  if (edge != StickyEdge::Left) {
    st.translation[1] += shift;
    st.layout_shift[1] += shift;
    side = edge == StickyEdge::Top ? 1 : 3;
  } else {
    st.translation[0] += shift;
    st.layout_shift[0] += shift;
  }
  // The stuck side takes the soft edge of the nodes up to the container, not the
  // container's own scroll-edge fade.
  const auto container = n.parent && side != 0 ? e.scroll_container[*n.parent] : std::nullopt;
  if (container && w.ex.scrolls) {
    const auto found = w.ex.scrolls->find(w.in.nodes[*container].id);
    if (found != w.ex.scrolls->end() && found->second.fades.size > 0) {
      const auto [cw, co] = sticky::fade_of(w, *n.parent, *container, side, false);
      const auto [ow, oo] = sticky::fade_of(w, *n.parent, *container, side, true);
      st.child_clip.fades[side] = cw;
      edge_of(st.child_clip.origin, side) = co;
      st.clip.fades[side] = ow;
      edge_of(st.clip.origin, side) = oo;
    }
  }
  return factor;
}

// The node or its parent is a translucent member of a group that fades apart.
bool translucent(const Walk& w, std::size_t i) {
  const auto& marks = w.out.effects.translucent.marks;
  if (marks.empty()) return false;
  const auto p = w.in.nodes[i].parent;
  return marks[i] != 0 || (p && marks[*p] != 0);
}

// The node's loop on its own clock, when the runtime runs one for it.
std::optional<sequences::NodeSequence> sequence_of(const EffectInputs& ex, const FlatNode& n) {
  return ex.sequences ? ex.sequences->find(n) : std::nullopt;
}

// The node's snapped rectangle for its loop's wake-up. It is taken back from where the
// loop's sweep (`swept`, points under the inherited `zoom`) carried it: a sweep that
// leaves its clip must keep its frames coming to come back. Content that a loop does
// not drive is tested at its unmoved place, without its offset motion either.
Vec4 unmoved_rect(const Walk& w, const FlatNode& n, const Vec4& snapped, bool loop_driven, float ds,
                  std::array<float, 2> swept, float zoom) {
  const float sx = ds * zoom * swept[0], sy = ds * zoom * swept[1];
  const Vec4 back{snapped.x - sx, snapped.y - sy, snapped.z - sx, snapped.w - sy};
  const el::Decoration* d = decoration_of(n);
  const bool content = n.text || (d && (d->image || d->shape || d->icon));
  if (!content || loop_driven) return back;
  const auto o = w.in.scene->value2(n.id, kelp_motion::prop::Offset).value_or(std::array<float, 2>{0, 0});
  return {back.x - ds * o[0], back.y - ds * o[1], back.z - ds * o[0], back.w - ds * o[1]};
}

// A visible node's loop asks the frame driver for its next frames.
void sequence_wakes(Walk& w, const sequences::NodeSequence& s, const sequences::WakeReach& reach, float group_opacity) {
  const sequences::SequenceTable& table = *w.ex.sequences;
  if (!sequences::within_wake_reach(reach) || !sequences::opaque_enough(group_opacity)) return;
  if (!table.wakes() || table.reduced_motion()) return;
  sequences::add_wakes(s, table.clock(), w.out.effects.wakes);
}

bool is_flying(const EffectInputs& ex, commit::NodeId id) {
  return std::ranges::find(ex.flights, id) != ex.flights.end();
}

// The window-space clip of the node's parent, through the turned layer it is painted in.
std::optional<Vec4> parent_turn_clip(const Walk& w, const FlatNode& n) {
  if (!n.parent || !w.out.stored[*n.parent]) return std::nullopt;
  const PaintState& ps = w.out.states[*n.parent];
  if (ps.turn_layer == 0) return std::nullopt;
  const runtime::PaintEntry entry{.clip = ps.child_clip.rect, .layer = ps.turn_layer};
  return runtime::effective_clip_rect(0, std::span(&entry, 1), w.out.turns.layers);
}

// The landing record of a flying node; none for a node that flies without one.
FlightRecord* flight_record_of(const Walk& w, commit::NodeId id) {
  if (!w.ex.flight_records) return nullptr;
  for (FlightRecord& f : *w.ex.flight_records) {
    if (f.node == id) return &f;
  }
  return nullptr;
}

void fly_node(Walk& w, const FlatNode& n, FlightRecord* record, PaintState& st) {
  fly(st, {.record = record,
           .unclipped = std::ranges::find(w.ex.unclipped_flights, n.id) != w.ex.unclipped_flights.end(),
           .parent_turn_clip = parent_turn_clip(w, n),
           .travel = w.in.scene->value2(n.id, kelp_motion::prop::Travel),
           .time = w.in.frame_time,
           .generation = w.ex.generation});
}

CachedLayerEntry* cache_entry(const Walk& w, commit::NodeId id) {
  if (!w.ex.cache) return nullptr;
  const auto it = w.ex.cache->find(id);
  return it == w.ex.cache->end() ? nullptr : &it->second;
}

// The eligibility of a cache root before its clip state is settled.
Eligibility cache_root_test(Walk& w, std::size_t i, bool flying, bool turned, bool visible, const Vec4& rect, float s,
                            float reach, const PaintState& st, const runtime::TurnedLayer* layer) {
  const FlatNode& n = w.in.nodes[i];
  if (!w.ex.cache_layers || !is_cache_root(n) || st.culled || flying || w.pending_cache) return {};
  EffectTables& e = w.out.effects;
  CachedLayerEntry* entry = cache_entry(w, n.id);
  const bool uncacheable = e.cache.uncacheable[i] != 0;
  const bool settling = upkeep_entry(entry, uncacheable, w.ex.commit_generation, s, w.ex.now, e.scale_settling);
  const el::Decoration* d = decoration_of(n);
  const float vw = w.in.viewport[0] * w.in.scale, vh = w.in.viewport[1] * w.in.scale;
  return cache_eligibility({.entry = entry,
                            .uncacheable = uncacheable,
                            .settling = settling,
                            .turned = turned,
                            .visible = visible,
                            .rect = rect,
                            .scale = s,
                            .outset = d ? shadow_outset(d->shadows, s) : 0.0f,
                            .reach = reach,
                            .clip = st.clip.rect,
                            .window_w = vw,
                            .window_h = vh,
                            .layer = layer,
                            .child_clip = st.child_clip.rect});
}

// Opens the cached layer in the node's group scope.
void open_cached_layer(Walk& w, std::size_t i, const Vec4& rect, float s, PaintState& st) {
  const FlatNode& n = w.in.nodes[i];
  EffectTables& e = w.out.effects;
  const CachedLayerEntry* entry = cache_entry(w, n.id);
  // A picture of the subtree filled again since the texture was drawn changes the key.
  const std::uint64_t pictures = e.cache.pictures[i];
  const std::uint64_t key = content_key(e.cache.signature[i] + pictures, e.cache.salt, st.group_hover);
  bool alive = false;
  if (entry && w.ex.retained_layers) {
    const auto t = w.ex.retained_layers->find(n.id);
    alive = t != w.ex.retained_layers->end() && t->second == entry->content_key;
  }
  const CacheDecision d = decide_cache({.entry = entry,
                                        .texture_alive = alive,
                                        .commit_generation = w.ex.commit_generation,
                                        .key = key,
                                        .scale = s,
                                        .device_scale = w.in.scale,
                                        .now = w.ex.now,
                                        .settle_off = w.ex.settle_off,
                                        .scale_changing = st.scale_mode == ScaleMotion::changing,
                                        .live = e.cache.live[i] != 0});
  if (d.settling) e.scale_settling = true;
  w.stack.mark_top_cached();
  w.pending_cache = PendingCache{.owner = i,
                                 .node = n.id,
                                 .key = key,
                                 .pictures = pictures,
                                 .decision = d,
                                 .rect = rect,
                                 .scale = s,
                                 .device_scale = w.in.scale,
                                 .work_at_open = w.out.cached_instances};
  st.in_cached_layer = true;
  if (d.reuse) st.culled = true;
}

// Closes the open cached layer through the cache layer: places the retained texture, or
// stores what was drawn.
void close_cached_layer(Walk& w, const LayerScopeEntry& scope, Stream& out) {
  if (!w.pending_cache || !w.ex.cache) {
    draw::end_layer_scope(out.list.instances, out.list.surfaces, out.spring_ids, scope.composite, scope.surfaces);
    return;
  }
  const PendingCache p = *w.pending_cache;
  w.pending_cache.reset();
  const CacheDecision& d = p.decision;
  const CachedLayerEntry* entry = cache_entry(w, p.node);
  if (d.reuse && !entry) base::fatal("elided cache entry");
  std::unordered_map<std::uint64_t, std::uint64_t> none;
  CacheLayerState state{.list = out.list,
                        .table = *w.ex.cache,
                        .retained_layers = w.ex.retained_layers ? *w.ex.retained_layers : none,
                        .keep_tags = w.in.gpu_springs,
                        .commit_counter = w.ex.commit_generation,
                        .text_rendering = w.ex.text_rendering,
                        .srgb_text = w.ex.srgb_text,
                        .tags = &out.spring_ids};
  const double time_base = std::isfinite(d.time_base) ? d.time_base : d.reuse ? entry->last_scale_change : w.ex.now;
  cache_layer(state,
              {.node = p.owner,
               .cache_key = p.node,
               .opening_index = scope.composite,
               .origin = {p.rect.x, p.rect.y},
               .size = {p.rect.z, p.rect.w},
               .last_scale_change = time_base,
               .content_generation = p.key,
               .painted_work_at_open = p.work_at_open,
               .elided_work = d.reuse ? entry->painted_work : 0,
               .current_scale = p.scale,
               .paint_scale = d.draw_scale,
               .last_scale = d.latest_scale,
               .device_scale = p.device_scale,
               .elided = d.reuse,
               .pictures = p.pictures},
              scope.composite, scope.surfaces, w.out.cached_instances);
}

bool has_backdrop(const el::Decoration* d) { return d && d->backdrop_blur > 0; }

// The backdrop blur behind the node, within the frame's budget.
void push_backdrop(Walk& w, const FlatNode& n, const PaintState& st, const Vec4& snapped, float opacity,
                   const std::array<float, 4>& radii, float s) {
  const el::Decoration* d = decoration_of(n);
  EffectTables& e = w.out.effects;
  if (!has_backdrop(d) || e.backdrops >= frame_backdrop_limit || !(opacity > 0.001f)) return;
  std::optional<draw::OuterClip> outer;
  if (st.pending_rounded_clip) outer = draw::OuterClip{st.pending_rounded_clip->rect, st.pending_rounded_clip->radii};
  draw::push_backdrop_blur(w.stream.list.instances,
                           {.rect = {snapped.x, snapped.y, snapped.z - snapped.x, snapped.w - snapped.y},
                            .radii = radii,
                            .continuous = continuous_corners(n)},
                           {.clip = st.clip.rect, .fade_widths = st.clip.fades, .fade_origin = st.clip.origin}, outer,
                           d->backdrop_blur, s, std::fmin(1.0f, opacity));
  ++e.backdrops;
}

// The material region of the node; the signed radius the host's material leaves to the
// shadows when the host draws it.
std::optional<float> take_material(Walk& w, const FlatNode& n, const Vec4& snapped, float opacity,
                                   const std::array<float, 4>& radii) {
  const el::Decoration* d = decoration_of(n);
  EffectTables& e = w.out.effects;
  if (!d || !d->material || e.materials.size() >= frame_material_limit) return std::nullopt;
  const auto region = material_region({snapped.x, snapped.y, snapped.z - snapped.x, snapped.w - snapped.y}, radii, n.id,
                                      opacity, *d->material, continuous_corners(n));
  if (!region) return std::nullopt;
  e.materials.push_back(*region);
  if (!w.ex.native_material) return std::nullopt;
  return region->continuous ? -region->radius : region->radius;
}

// What a scroll container or soft-edged element adds to its children's clip and place.
// Returns the vertical shift of the node's own scroll (points).
float hand_to_children(Walk& w, std::size_t i, const Vec4& snapped, float total_scale, PaintState& st) {
  const FlatNode& n = w.in.nodes[i];
  EffectTables& e = w.out.effects;
  const float ds = w.in.scale;
  const el::Decoration* d = decoration_of(n);
  const el::VisualRecord* v = n.visual.get();
  const bool scrolls = v && v->scrolls();
  const ScrollRead* scroll = nullptr;
  if (scrolls && w.ex.scrolls) {
    const auto it = w.ex.scrolls->find(n.id);
    if (it != w.ex.scrolls->end()) scroll = &it->second;
  }
  // Only a scroll container or a soft-edged element adds edges to its children's clip.
  if (scrolls || (d && d->edge_fade)) {
    std::optional<Fades4> declared;
    if (d && d->edge_fade)
      declared = Fades4{d->edge_fade->left, d->edge_fade->top, d->edge_fade->right, d->edge_fade->bottom};
    ChildClipInputs cc{.box = snapped, .scale = ds * total_scale, .declared = declared};
    if (scrolls) {
      cc.container = scroll ? scroll->fades : ContainerFades{.axes = v->scroll_axes};
      if (scroll) cc.scroll = scroll->position;
    }
    add_child_edges(st.clip, cc);
  }
  const float reveal = e.growth.reveal[i];
  if (reveal >= 0) {
    const bool pushes = std::ranges::any_of(e.growth.pushes, [i](const auto& p) { return p.first == i; });
    add_growth_reveal(st.clip, snapped, reveal, pushes, ds);
  }
  float shift_y = 0;
  if (scroll) {
    const ScrollShift sh = scroll_shift(scroll->position, true, v->scroll_axes != el::ScrollAxes::Vertical, ds);
    shift_y = sh.dy;
    st.translation[0] -= sh.dx;
    st.layout_shift[0] -= sh.dx;
    st.translation[1] -= sh.dy;
    st.layout_shift[1] -= sh.dy;
    const ScrollPosition& p = scroll->position;
    const bool at_end = std::fabs(p.pinned_y.value_or(p.offset_y) - p.max_y) < 0.5;
    base::spare_nodes::put(e.painted_scroll, n.id, {.dx = sh.dx, .dy = sh.dy, .at_end = at_end},
                           e.spare_painted_scroll);
    if (!e.scroll_slot && (sh.dx != 0 || sh.dy != 0))
      e.scroll_slot = ScrollSlot{.key_path = n.key_path,
                                 .values = {sh.dx, sh.dy, static_cast<float>(scroll->position.max_x),
                                            static_cast<float>(scroll->position.max_y)}};
  }
  if (e.bounds.empty()) return shift_y;
  // The bounds the children keep to when sticky.
  ContentBounds b = n.parent ? e.bounds[*n.parent] : ContentBounds{};
  const Vec4 pts{snapped.x / ds, snapped.y / ds, snapped.z / ds, snapped.w / ds};
  if (scrolls && v->scrolls_y()) {
    b.view_top = pts.y;
    b.view_bottom = pts.w;
  } else {
    b.inner_top = pts.y + n.insets.top;
    b.inner_bottom = pts.w - n.insets.bottom;
  }
  if (scrolls && v->scrolls_x()) {
    b.view_left = pts.x;
    b.view_right = pts.z;
  } else {
    b.inner_left = pts.x + n.insets.left;
    b.inner_right = pts.z - n.insets.right;
  }
  e.bounds[i] = b;
  e.scroll_container[i] =
      scrolls && v->scrolls_y() ? std::optional(i) : (n.parent ? e.scroll_container[*n.parent] : std::nullopt);
  return shift_y;
}

// The soft top edge of a container's content under its stuck first child (a sticky
// header): the content is clipped and faded where it scrolls under the header.
void fade_under_stuck_header(Walk& w, std::size_t i, PaintState& st) {
  const auto nodes = w.in.nodes;
  EffectTables& e = w.out.effects;
  if (!w.ex.sticky_present || !w.ex.scrolls || i + 1 >= nodes.size()) return;
  const FlatNode& child = nodes[i + 1];
  if (child.parent != i || !child.visual || !child.visual->sticky) return;
  const el::StickySpec& spec = *child.visual->sticky;
  if (spec.edge != StickyEdge::Top || (spec.flag & 1u)) return;
  const auto container = e.scroll_container[i];
  if (!container) return;
  const auto found = w.ex.scrolls->find(nodes[*container].id);
  if (found == w.ex.scrolls->end()) return;
  const ContainerFades& fades = found->second.fades;
  if (!(fades.size > 0) || !fades.spec.sticky_header) return;
  const auto r = w.in.scene->resolved(child.id);
  if (!r) return;
  const ContentBounds& b = e.bounds[i];
  const float oy = w.in.scene->value2(child.id, kelp_motion::prop::Offset).value_or(std::array<float, 2>{0, 0})[1];
  const float top = r->rect[1] - oy + st.translation[1] + e.growth.offset[i + 1];
  const float h = e.growth.height[i + 1] >= 0 ? e.growth.height[i + 1] : r->rect[3];
  float shift = std::fmax(nan_min(b.view_top + spec.inset - top, b.view_bottom - (top + h)), 0.0f);
  if (!std::isfinite(shift)) shift = 0;
  if (shift <= 0 || h > b.view_bottom + nodes[i].insets.bottom - (b.view_top + spec.inset)) return;
  const float ds = w.in.scale, z = st.zoom;
  const auto [width, offset] =
      text::paint::fade_alpha(fades.spec.word(), fades.size * ds * z, b.view_top + spec.inset - top, ds * z);
  if (width == 0) return;
  e.stuck_clip_tops.emplace_back(i, st.clip.rect.y);
  const auto& o = st.zoom_origins;
  const float bottom = ds * (o[3] + z * (top + shift + h - o[1]));
  st.clip.rect.y = nan_max(st.clip.rect.y, bottom);
  st.clip.fades[1] = width;
  st.clip.origin.y = bottom - std::fabs(width) * offset;
}

// What the node's snapping reads. The scene is asked where a node in view comes to rest
// only when its resolved flags ask for that.
NodeSnapInputs snap_inputs(const Walk& w, std::size_t i, std::uint32_t slot, const kelp_motion::ResolvedNode& r,
                           const Geometry& g, const PaintState& st, bool view, bool snappable, bool identity,
                           bool anchored) {
  const FlatNode& n = w.in.nodes[i];
  const bool asks = view && (r.flags & 3u) != 0;
  return {.node = n.id,
          .device_rect = g.device_rect,
          .layout_rect = g.layout_rect,
          .scene_rect = r.rect,
          .shift = st.layout_shift,
          .device_scale = w.in.scale,
          .total_scale = g.total_scale,
          .own_scale = g.own_scale,
          .identity = identity,
          .anchored = anchored,
          .snappable = snappable,
          .in_view = view,
          .immediate = st.in_cached_layer,
          .grows = w.out.effects.growth.height[i] >= 0,
          .changed_rect = asks ? destination_at(*w.in.scene, slot, n.id) : std::nullopt,
          .inherited_layer = st.snap_layer,
          .parent = &st.snap_reference,
          .position = i};
}

// Whether the node's visit may be taken back from the last build or kept for the next:
// everything it reads beyond its key and its parent's state is fixed while the commit
// and the frame values are. A node with a running motion track, a loop, content to draw beyond a
// text its painter keeps, a caret, an interaction record, a ring, a scale, an anchor,
// sticky or scroll placement, a material, backdrop or video, growth, translucency or a
// cache root reads more. The test is in two halves: what the node's records hold (the
// visual and paint records, which a kept visit holds and which are never written in
// place), and everything else, asked of every visit.
bool replayable_records(const FlatNode& n) {
  if (n.anchor_key()) return false;
  const el::VisualRecord* v = n.visual.get();
  if (v && (v->sticky || v->scrolls() || v->loop)) return false;
  const el::Decoration* d = decoration_of(n);
  return !(d && (d->material || d->backdrop_blur > 0 || d->video || d->outline || d->image || d->icon || d->shape));
}

// What refuses a take-back alike for every visit of a run of visits taken back: the
// frame's inputs, and what only a visit made afresh changes (an open cached layer, the
// remembered scales). Read where such a run starts, and by every visit made afresh.
struct ReplayGates {
  static constexpr std::size_t no_node = SIZE_MAX;
  std::size_t ring_node = no_node;  // the node the standard focus ring goes to
  bool leaving = false;             // some node is leaving
  bool pending_cache = false;       // a cached layer is open
  bool content = false;             // texts are painted by a content painter
  bool plain_rule = false;          // which keeps the plain ones (see KeepRule)
  bool cache_layers = false;
  bool scales = false;  // some node's scale is remembered
  bool sequences = false;
  bool translucency = false;  // some node is marked translucent
  bool growth = false;
};

ReplayGates replay_gates(const Walk& w) {
  return {.ring_node = w.ring.standard_ring && w.ring.focused_node ? *w.ring.focused_node : ReplayGates::no_node,
          .leaving = !w.in.exiting.empty(),
          .pending_cache = w.pending_cache.has_value(),
          .content = w.in.content != nullptr,
          .plain_rule = w.keep_rule == KeepRule::plain,
          .cache_layers = w.ex.cache_layers,
          .scales = !w.out.scale_memory.empty(),
          .sequences = w.ex.sequences != nullptr,
          .translucency = !w.out.effects.translucent.marks.empty(),
          .growth = w.ex.growth != nullptr};
}

// Asked of every visit, by the run of take-backs and by paint_node: inline in both.
// Sets `tracks_stamp` to the stamp of the node's settled tracks, which its key holds.
[[gnu::always_inline]] inline bool replayable_now(const Walk& w, const ReplayGates& g, std::size_t i, const FlatNode& n,
                                                  const SceneRecord& record, const kelp_motion::ResolvedNode& r,
                                                  std::uint64_t& tracks_stamp) {
  const BuildInputs& in = w.in;
  if (n.edit || n.ime_target || n.interaction || n.scale != 1.0f || n.scale_tracked) return false;
  // Where a node its motion moved comes to rest is more than its resolved record.
  if ((r.flags & 3u) != 0 && in.scene->goal_of(record.slot).moved != 0) return false;
  if (g.ring_node == i || (g.leaving && is_leaving(in, i)) || g.pending_cache) return false;
  // The edit state was asked above: plain_content is what the node's records answer.
  if (g.content && n.text && !(g.plain_rule ? plain_records_now(w.out.visit_memo, i, n) : in.content->keepable(i))) {
    return false;
  }
  if (g.cache_layers && is_cache_root(n)) return false;
  // Settled tracks read the same values while their stamp holds: running ones move.
  const kelp_motion::Store& store = in.scene->store;
  tracks_stamp = 0;
  if (store.track_count() != 0) {
    std::optional<std::uint64_t> stamp = steady_tracks_stamp(w.out.visit_memo, i, n.id);
    if (!stamp) stamp = store.settled_stamp(n.id);
    if (!stamp) return false;
    tracks_stamp = *stamp;
  }
  if (g.scales && w.out.scale_memory.contains(n.id)) return false;
  if ((g.sequences && sequence_of(w.ex, n)) || (g.translucency && translucent(w, i))) return false;
  // Without growth input the tables hold the resting values for every node.
  if (!g.growth) return true;
  const GrowthTables& gt = w.out.effects.growth;
  return std::bit_cast<std::uint32_t>(gt.offset[i]) == 0 && gt.height[i] < 0 && gt.reveal[i] < 0;
}

// The selected range of a selectable text, which content painting highlights.
std::optional<std::array<std::uint32_t, 2>> selected_of(const BuildInputs& in, std::size_t i, const FlatNode& n) {
  if (in.selected_ranges.empty() || !n.text) return std::nullopt;
  const auto mine = std::ranges::find_if(in.selected_ranges, [&](const SelectedRange& r) { return r.node == i; });
  // The text record is read only for the few texts with a range.
  if (mine == in.selected_ranges.end() || n.text->selectable == 0) return std::nullopt;
  return std::array{static_cast<std::uint32_t>(mine->start), static_cast<std::uint32_t>(mine->end)};
}

// Writes every field of the key: a key is made for each visit that may be taken back,
// so it is filled in place rather than built and copied, inline where it is asked.
[[gnu::always_inline]] inline void fill_visit_key(VisitKey& key, const Walk& w, std::size_t i, const FlatNode& n,
                                                  const SceneRecord& record, bool has_child,
                                                  std::uint64_t tracks_stamp) {
  const auto b = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const auto flag = [](bool on, VisitFlag f) { return on ? static_cast<std::uint32_t>(f) : 0u; };
  const std::optional<std::array<std::uint32_t, 2>> selected = selected_of(w.in, i, n);
  key.id = n.id;
  key.role_chars = reinterpret_cast<std::uintptr_t>(n.role.view().data());
  key.role_size = n.role.size();
  key.parent = n.parent.value_or(UINT32_MAX);
  key.slot = record.slot;
  key.rect = {b(n.rect.x0), b(n.rect.y0), b(n.rect.x1), b(n.rect.y1)};
  key.insets = {b(n.insets.left), b(n.insets.top), b(n.insets.right), b(n.insets.bottom)};
  key.text_fit = n.text_fit() ? std::array{n.text_fit()->start, n.text_fit()->end} : std::array<std::uint32_t, 2>{};
  key.selected = selected.value_or(std::array<std::uint32_t, 2>{});
  key.settled_opacity = b(settled_opacity(*w.in.scene, record));
  key.flags = flag(n.hidden, VisitFlag::hidden) | flag(n.inert, VisitFlag::inert) |
              flag(n.group_rest, VisitFlag::group_rest) | flag(inside_modal(w.in, i), VisitFlag::inside_modal) |
              flag(has_child, VisitFlag::has_child) | flag(n.text_fit().has_value(), VisitFlag::text_fit) |
              flag(selected.has_value(), VisitFlag::selected);
  key.resolved_stamp = record.node->resolved_stamp;
  key.tracks_stamp = tracks_stamp;
}

// The counts of what a visit adds to; see VisitMarks.
VisitMarks visit_marks(const Walk& w) {
  const PaintTables& out = w.out;
  const EffectTables& e = out.effects;
  const Regions& regions = out.regions;
  const std::size_t others = out.list.surfaces.size() + regions.scrolls.size() + regions.help.size() +
                             regions.drops.size() + w.stack.size() + e.materials.size() + e.backdrops +
                             e.painted_scroll.size() + e.stuck_clip_tops.size() + out.pixel_snap.records.size() +
                             out.turns.layers.size() + out.scale_memory.size() + (out.ime_area ? 1 : 0) +
                             (e.scroll_slot ? 1 : 0) + (w.pending_cache ? 1 : 0);
  const std::uint64_t signature = e.surface_signature + (e.frame_needed ? 1u : 0u) + (e.scale_settling ? 2u : 0u);
  return {.instances = out.list.instances.size(),
          .hits = regions.hits.size(),
          .pointer_rects = regions.pointer_rects.size(),
          .others = others,
          .signature = signature,
          .glyphs = out.cached_instances};
}

VisitOutputs visit_outputs(PaintTables& out) {
  return {.instances = out.list.instances, .hits = out.regions.hits, .pointer_rects = out.regions.pointer_rects};
}

// What a visit made afresh starts from: whether it flies or lies in the top layer, whether
// a child follows it, and the key it is kept under with the counts at its start when it
// may be kept.
struct FreshVisit {
  bool flying = false;
  bool top_layer = false;
  bool has_child = false;
  const VisitKey* key = nullptr;
  VisitMarks start;
};

void make_visit(Walk& w, std::size_t i, const SceneRecord& record, const kelp_motion::ResolvedNode& r,
                const FreshVisit& visit);

void paint_node(Walk& w, std::size_t i) {
  const BuildInputs& in = w.in;
  PaintTables& out = w.out;
  const FlatNode& n = in.nodes[i];
  out.node_ids[i] = n.id;
  const bool flying = !w.ex.flights.empty() && is_flying(w.ex, n.id);
  const bool top_layer = in.any_top_layer && !flying && is_top_layer(n, in.top_layer_ids);
  if (w.visits_every_node) {
    w.stack.close_for_next(w.stream, in.nodes, i, flying || top_layer);
  } else {
    w.stack.close_for_entry(w.stream, in.nodes, i, flying || top_layer);
  }
  const auto record = scene_record(out.scene_slots, *in.scene, i, n.id);
  if (!record) return leave_unpainted(w, i);
  const auto& resolved = record->node->resolved;
  if (!resolved) return leave_unpainted(w, i);
  const kelp_motion::ResolvedNode& r = *resolved;

  // A visit that reads what it read in the last build is taken back: its state, drawn
  // rectangle and on-screen flag are still in the tables. A kept visit's records were
  // replayable when it was kept and cannot have changed since: only what else it reads
  // is asked before its key.
  const bool has_child = next_is_child(w, i);
  VisitKey key;
  bool keeps = false;  // the visit made afresh may be kept under `key`
  const VisitFate parent = out.visit_memo.open ? parent_fate(out.visit_memo, n.parent) : VisitFate::made;
  std::uint64_t tracks_stamp = 0;
  if (parent != VisitFate::made && replayable_now(w, replay_gates(w), i, n, *record, r, tracks_stamp)) {
    fill_visit_key(key, w, i, n, *record, has_child, tracks_stamp);
    if (leaves_last_state(parent)) {
      if (VisitMemo::Entry* kept = kept_visit(out.visit_memo, i, n, key)) {
        // Kept content stands for its painting only while what it drew from holds.
        KeptContent* content = kept_content(out.visit_memo, *kept);
        if (!content || (in.content && in.content->take_back(*content, out.cached_instances))) {
          take_back_visit(out.visit_memo, i, *kept, visit_outputs(out));
          out.stored[i] = 1;
          if (kept->forgets_snap) pixel_snap::forget_history(out.pixel_snap, n.id);
          return;
        }
      }
    }
    keeps = replayable_records(n);
  }
  FreshVisit fresh{.flying = flying, .top_layer = top_layer, .has_child = has_child};
  if (keeps) {
    fresh.key = &key;
    fresh.start = visit_marks(w);
  }
  make_visit(w, i, *record, r, fresh);
}

// The visit made afresh: see paint_node. Out of line, so that a visit taken back sets
// up none of its frame.
[[gnu::noinline]] void make_visit(Walk& w, std::size_t i, const SceneRecord& record_ref,
                                  const kelp_motion::ResolvedNode& r, const FreshVisit& visit) {
  const BuildInputs& in = w.in;
  PaintTables& out = w.out;
  const FlatNode& n = in.nodes[i];
  const float ds = in.scale;
  const bool flying = visit.flying;
  const bool top_layer = visit.top_layer;
  const bool has_child = visit.has_child;
  const VisitKey* const visit_key = visit.key;
  const VisitMarks& visit_start = visit.start;
  const SceneRecord* const record = &record_ref;
  w.content_kept.reset();
  // A visit made afresh that leaves the state it left in the last build lets its
  // children's visits be taken back.
  std::optional<PaintState> last_state;
  if (has_child && out.visit_memo.open) last_state = out.states[i];

  // The node's state is worked on where it is stored: no copy of it is made.
  PaintState& st = out.states[i];
  enter_state(w, n, st);
  EffectTables& fx = out.effects;
  st.translation[1] += fx.growth.offset[i];
  st.layout_shift[1] += fx.growth.offset[i];
  const ClipSet inherited_child_clip = st.child_clip;
  const bool anchored = n.anchor_key().has_value();
  if (anchored) {
    place_anchored({.nodes = in.nodes,
                    .drawn = out.drawn_rect,
                    .states = out.states,
                    .index = i,
                    .scene_rect = r.rect,
                    .window = in.viewport,
                    .scene = in.scene},
                   st);
  }
  const float handoff = place_sticky(w, i, r, st);
  if (top_layer) {
    reopen_for_top_layer(w.stream, w.stack, st,
                         {.nodes = in.nodes,
                          .index = i,
                          .states = out.states,
                          .stored = out.stored,
                          .drawn = out.drawn_rect,
                          .turns = &out.turns,
                          .scene = in.scene,
                          .device_scale = ds});
  }
  FlightRecord* const flight_record = flying ? flight_record_of(w, n.id) : nullptr;
  if (flying) fly_node(w, n, flight_record, st);
  // A looping sweep moves the node and all it holds the way its offset motion does:
  // what it draws, where it takes input and where its children are placed.
  const auto sequence = sequence_of(w.ex, n);
  const std::array<float, 2> swept =
      sequence ? w.ex.sequences->displacement(*sequence, {r.rect[2], r.rect[3]}).value_or(std::array<float, 2>{0, 0})
               : std::array<float, 2>{0, 0};
  const float inherited_zoom = st.zoom;
  st.translation[0] += swept[0];
  st.translation[1] += swept[1];

  // Opacity.
  const el::Decoration* d = decoration_of(n);
  const int parts = own_parts(n);  // for the opacity and the group decisions
  const bool hover_driven = reads_own_hover(n);
  const auto sequence_factor = sequence ? w.ex.sequences->paint_factor(*sequence) : std::nullopt;
  const auto rest_pair = group_rest_pair(n);
  const Opacity op = opacity_of({
      .inherited = st.opacity,
      .parent_hover = st.group_hover,
      .scene_opacity = r.opacity,
      .inherited_goal = st.goal_opacity,
      .scene_goal = settled_opacity(*in.scene, *record),
      .presence_blur = r.blur,
      .element_opacity = paint_of(n).opacity,
      .group_rest = rest_pair,
      .group_rest_value = rest_pair ? in.scene->scalar(n.id, prop_id(MotionProp::group_rest)) : std::nullopt,
      .hover_driven = hover_driven,
      .hover_value = hover_driven ? in.scene->scalar(n.id, prop_id(MotionProp::hover)) : std::nullopt,
      .sequence_factor = sequence_factor,
      .group_translucent = translucent(w, i),
      .has_child = has_child,
      .shape_segments = d && d->shape ? shape_segments(*d->shape) : 0,
      .painted_parts = parts,
  });

  // Scale, painted rectangle and snapping.
  const float node_scale =
      n.scale_tracked ? in.scene->scalar(n.id, prop_id(MotionProp::element_scale)).value_or(n.scale) : n.scale;
  const float grown = fx.growth.height[i];
  const float press_scale = press_scale_of(*in.scene, n);
  const Geometry g = geometry_at(out.geometry_memo, i,
                                 {.scene_rect = {r.rect[0], r.rect[1], r.rect[2], grown >= 0 ? grown : r.rect[3]},
                                  .origin = r.origin,
                                  .layout_size = {n.width(), n.height()},
                                  .presence_scale = r.scale_x,
                                  .node_scale = node_scale,
                                  .press_scale = press_scale,
                                  .presence_blur = r.blur,
                                  .device_scale = ds,
                                  .zoom = st.zoom,
                                  .zoom_origins = st.zoom_origins,
                                  .blur = st.blur,
                                  .translation = st.translation,
                                  .fits_travel = flying && !flight_record,
                                  .travel_unscaled = d != nullptr && d->travel_unscaled});
  st.zoom_origins = g.zoom_origins;
  st.scale_mode = scale_mode_of(out.scale_memory,
                                {.node = n.id,
                                 .tracked_scale = node_scale,
                                 .frame_time = in.frame_time,
                                 .settle_off = w.ex.settle_off,
                                 .animating = scale_running(*in.scene, n),
                                 .inherited = st.scale_mode},
                                fx.scale_settling)
                      .mode;
  const float vw = in.viewport[0] * ds, vh = in.viewport[1] * ds;
  const bool snappable = !st.no_snap && r.rotation == 0.0f;
  const bool view = snappable && (st.in_cached_layer || in_view(g.device_rect, st.clip.rect, g.reach, vw, vh));
  const auto& o = g.zoom_origins;
  const bool identity = o[0] == o[2] && o[1] == o[3] && !(std::fabs(g.total_scale - 1) > 0.00001f);
  const NodeSnap node_snap = snap_node(out.pixel_snap, out.plain_snap_memo,
                                       snap_inputs(w, i, record->slot, r, g, st, view, snappable, identity, anchored));
  const Vec4 snapped = node_snap.rect;
  const bool snap_word = node_snap.snap_word;
  const TurnOutcome turn = turn_node(w.stream, w.stack, out.turns, st,
                                     {.owner = i,
                                      .snapped = snapped,
                                      .device_rect = g.device_rect,
                                      .rotation = r.rotation,
                                      .pivot = {g.mapped[0] * ds, g.mapped[1] * ds},
                                      .flying = flying});
  const Vec4 bounds = turn.bounds;
  // Where the node is drawn for later look-ups: its device rectangle before instance
  // snapping. A node fitted into the box it travels in keeps the default scale: the fit
  // scales what it holds, not the node.
  out.drawn_rect[i] = {bounds.x / ds, bounds.y / ds, (bounds.z - bounds.x) / ds, (bounds.w - bounds.y) / ds};
  out.drawn_scale[i] = g.travel_fit ? 1.0f : g.total_scale;
  if (any_fade(r.mask) || any_fade(r.feathers)) {
    apply_motion_mask(st.clip, {.insets = r.mask, .fades = r.feathers}, snapped, g.total_scale * ds);
  }

  // On screen: in a turned layer the layer's clip limits what the window shows of it.
  const float m = g.reach + 2.0f;
  const auto touches = [&](const Vec4& c) {
    return bounds.z >= nan_max(c.x, 0) - m && bounds.x <= nan_min(c.z, vw) + m && bounds.w >= nan_max(c.y, 0) - m &&
           bounds.y <= nan_min(c.w, vh) + m;
  };
  bool on_screen = false;
  if (turn.layer_clip) {
    const Vec4 c = intersect(st.child_clip.rect, st.clip.rect);
    const bool outside = snapped.x > c.z + m || snapped.y > c.w + m || snapped.z < c.x - m || snapped.w < c.y - m;
    on_screen = !outside && touches(*turn.layer_clip);
  } else {
    on_screen = touches(st.in_cached_layer ? intersect(st.child_clip.rect, st.clip.rect) : st.clip.rect);
  }
  out.on_screen[i] = on_screen ? 1 : 0;
  // The turned layer the node is painted in.
  const runtime::TurnedLayer* layer =
      turn.layer_clip && turn.turn_ref > 0 ? &out.turns.layers[turn.turn_ref - 1] : nullptr;
  if (sequence) {
    sequence_wakes(w, *sequence,
                   {.rect = unmoved_rect(w, n, snapped, sequence_factor.has_value(), ds, swept, inherited_zoom),
                    .clip = st.clip.rect,
                    .child_clip = st.child_clip.rect,
                    .turn = layer,
                    .reach = g.reach,
                    .viewport = {vw, vh}},
                   op.group_opacity);
  }

  // Cache root: in view and small enough to be drawn into a retained layer, or culled.
  const float s_total = ds * g.total_scale;
  const Vec4 node_box{snapped.x, snapped.y, snapped.z - snapped.x, snapped.w - snapped.y};
  const Eligibility cache =
      cache_root_test(w, i, flying, turn.turned, op.visible, node_box, s_total, g.reach, st, layer);
  // A culled subtree is still walked: its nodes draw nothing, but keep their
  // hit regions, drawn rectangles and on-screen flags.
  if (cache.culled) st.culled = true;

  // Clip and scopes; the backdrop blur is drawn with the clip as the node narrows it,
  // before the scopes open.
  const std::optional<Radii4> radii =
      node_clip_device_radii(n, r.radii, g.total_scale, ds, snapped.z - snapped.x, snapped.w - snapped.y);
  const ClipInputs clip_in{
      .owner = i, .node_rect = snapped, .clip_radii = radii, .cache_eligible = cache.eligible, .culled = st.culled};
  ClipOutcome clip = narrow_clip(st, clip_in);
  if (!st.culled && on_screen && op.visible && has_backdrop(d)) {
    const Radii4 device_radii = box_radii(r, n, ds * g.total_scale, node_box);
    push_backdrop(w, n, st, snapped, st.layer_opacity * op.own_opacity, device_radii, s_total);
  }
  open_clip_scopes(w.stream, w.stack, st, clip_in, clip);
  const GroupOutcome group = apply_group(w.stream, w.stack, st, clip,
                                         {.owner = i,
                                          .node_rect = snapped,
                                          .own_opacity = op.own_opacity,
                                          .layer_blur = g.layer_blur,
                                          .device_scale = ds,
                                          .group_translucent = translucent(w, i),
                                          .visible = op.visible,
                                          .opacity_layer = op.opacity_layer,
                                          .on_screen = on_screen,
                                          .culled = st.culled,
                                          .own_primitives = parts,
                                          .has_child = has_child,
                                          .cache_eligible = cache.eligible,
                                          .cutout = cutout_of(d, snapped, s_total)});
  if (cache.eligible && group.opened) open_cached_layer(w, i, node_box, s_total, st);
  const std::size_t first_instance = out.list.instances.size();
  const std::size_t first_surface = out.list.surfaces.size();

  // The node's own box and content. Only an editable text shows a caret, and only an
  // input-method target reports an area: other nodes gather no inputs for either.
  CaretStep caret;
  if (n.edit || n.ime_target) {
    const bool focused_field = n.edit && in.focused_key && *in.focused_key == n.key_path;
    const CaretInputs caret_in{
        .focused_key = in.focused_key,
        .device_box = g.device_rect,
        .node_scale = g.total_scale,
        .device_scale = ds,
        .snap = snap_word,
        .inside_modal = inside_modal(in, i),
        .leaving = is_leaving(in, i),
        .outgoing_copy_shows = focused_field && outgoing_copy_shows(w, i),
        .field_scroll = focused_field && in.field_scrolls ? in.field_scrolls->stored(n.key_path) : 0.0f};
    caret = caret_of(n, caret_in);
    if (caret.ime) {
      out.ime_area = caret.ime;  // the last field in the walk wins
    } else if (!out.ime_area) {
      out.ime_area = ime_target_area(n, caret_in);
    }
  }
  // Inside a cached layer the texture must be complete: the clip, not the window, limits it.
  const bool reaches = st.in_cached_layer ? within_reach(bounds, st.clip.rect, g.reach) : on_screen;
  const bool gate = op.visible && group.own_factor > 0.001f && reaches && !st.culled;
  NodeBox nb;
  if (!gate && d && d->video && d->video->surface && w.ex.video) {
    fx.surface_signature = w.ex.video->player_state(fx.surface_signature, *d->video->surface);
  }
  if (gate) {
    const std::optional<float> material =
        d && d->material ? take_material(w, n, snapped, op.node_opacity, box_radii(r, n, ds * g.total_scale, node_box))
                         : std::nullopt;
    nb = paint_box(w, n, r, st, snapped, g.total_scale, group.own_factor, material);
    if (in.content) {
      ContentContext cx{.sequence_value = sequence ? std::optional(w.ex.sequences->value(*sequence)) : std::nullopt,
                        .travel_fit_scale = g.travel_fit ? std::optional(g.travel_fit->scale) : std::nullopt,
                        .travel_fit_offset = g.travel_fit ? g.travel_fit->offset : std::array<float, 2>{},
                        .caret_rect = caret.caret,
                        .box = snapped,
                        .device_box = g.device_rect,
                        .layout_size = {g.layout_rect.z - g.layout_rect.x, g.layout_rect.w - g.layout_rect.y},
                        .radii = nb.signed_radii,
                        .node_scale = g.total_scale,
                        .paint_opacity = nb.paint_opacity,
                        .scene_fade = r.fade,
                        .clip = st.clip.rect,
                        .edge_fades = st.clip.fades,
                        .visible = st.in_cached_layer || st.turn_layer != 0
                                       ? draw::CLIP_UNBOUNDED
                                       : intersect(st.child_clip.rect, st.clip.rect),
                        .hover_amount = st.group_hover,
                        .base_zoom = st.base_zoom,
                        .snap = node_snap.snap_flag,
                        .scale_mode = st.scale_mode};
      if (visit_key && n.text) {
        w.content_kept =
            in.content->paint_kept(i, cx, in.selected_ranges, out.cached_instances, out.list.instances, w.kept_content);
      } else {
        in.content->paint(i, cx, in.selected_ranges, out.cached_instances, out.list.instances);
      }
    }
  }
  // A node that drew nothing has nothing to finish, unless the spring tags follow
  // every node.
  const bool drew = first_instance < out.list.instances.size() || first_surface < out.list.surfaces.size();
  std::optional<TextOverflow> overflow;
  if (drew && n.text && n.text_layout) {
    overflow = TextOverflow{.box = snapped,
                            .device_box = g.device_rect,
                            .scale = g.total_scale,
                            .device_scale = ds,
                            .paddings = {n.insets.left, n.insets.top, n.insets.right, n.insets.bottom},
                            .layout_width = n.text_layout->width,
                            .node_width = n.width(),
                            .font_size = n.text->style.size,
                            .fade_factor = n.text->fade_length,
                            .fade = n.text->fade != 0,
                            .end_aligned = n.text->align == el::TextAlign::end};
  }
  if (drew || in.gpu_springs) {
    finish_content(out.list, out.spring_ids,
                   {.first_instance = first_instance,
                    .first_surface = first_surface,
                    .clip = st.clip,
                    .pending_rounded_clip = st.pending_rounded_clip,
                    .spring_node = st.spring_node,
                    .gpu_springs = in.gpu_springs,
                    .text = overflow});
  }

  // A wrapped effect slot takes its clip from its layer: it and the layer's end carry no fade.
  if (nb.wrapped_slot) {
    auto& list = out.list.instances;
    for (std::size_t k = *nb.wrapped_slot; k < std::min(*nb.wrapped_slot + 2, list.size()); ++k) list[k].fade = {};
  }

  // What the children inherit.
  const std::array<float, 2> inherited_shift{st.layout_shift[0], st.layout_shift[1]};
  st.snap_layer = node_snap.layer.index;
  st.turn_layer = turn.turn_ref;
  if (turn.turn_ref != 0) st.no_snap = true;
  st.opacity = op.node_opacity;
  st.goal_opacity = op.goal_opacity;
  st.layer_opacity = group.opened ? 1.0f : std::clamp(st.layer_opacity * op.passed_on, 0.0f, 1.0f);
  // The clip the children draw with is narrowed first (a scroll container cuts them at
  // its edges), then the whole clip they lie in takes it in.
  const float scroll_y = hand_to_children(w, i, snapped, g.total_scale, st);
  if (any_fade(st.clip.fades)) merge_fades(st.child_clip, st.clip.fades, st.clip.origin);
  st.child_clip.rect = intersect(st.child_clip.rect, st.clip.rect);
  if (turn.turn_ref != 0) {
    record_turned_hit(
        out.turns, in.nodes.size(), i,
        {.rect = {snapped.x / ds, snapped.y / ds, snapped.z / ds, snapped.w / ds}, .clip = st.child_clip.rect});
  }
  // A cached layer's children are placed from the node's corner on the device grid,
  // where its texture is drawn from, not from the unrounded corner.
  if (cache.eligible && g.total_scale > 1e-4f) {
    st.translation[0] += (g.device_rect.x / ds - g.painted_rect.x) / g.total_scale;
    st.translation[1] += (g.device_rect.y / ds - g.painted_rect.y) / g.total_scale;
  }
  // A snapped box hands its reference on only to children it does not move: a scroll
  // shifts them away from the box the reference was taken from.
  const bool shifts_children = st.layout_shift[0] != inherited_shift[0] || st.layout_shift[1] != inherited_shift[1];
  st.snap_reference =
      (snap_word && paints_a_box(n) && !shifts_children) ? node_snap.reference : pixel_snap::SnapFrame{};
  st.zoom = g.total_scale;
  st.blur = g.blur_total;
  st.group_hover = op.group_hover;
  st.opacity *= handoff;
  st.goal_opacity *= handoff;
  st.layer_opacity *= handoff;
  if (g.travel_fit) {
    hand_fit_to_children(st, {.fit = *g.travel_fit,
                              .painted_corner = {g.painted_rect.x, g.painted_rect.y},
                              .scene_position = {r.rect[0], r.rect[1]},
                              .scroll_y = scroll_y,
                              .snapped = snapped,
                              .parent_child_clip = inherited_child_clip});
  }
  if (st.scale_mode == ScaleMotion::still) {
    st.base_origin_pre = {o[0], o[1]};
    st.base_zoom = g.total_scale;
    st.base_origin_post = {o[2], o[3]};
  }
  out.stored[i] = 1;

  // Input regions. A node that takes no input leaves none: what it would hold is not
  // worked out.
  const bool takes_input = !is_leaving(in, i) && !n.inert && inside_modal(in, i) && on_screen && shown_for_input(op);
  if (takes_input) {
    const auto& cr = inherited_child_clip.rect;
    record_regions(out.regions,
                   {.node = n.id,
                    .painted = g.painted_rect,
                    .press_scale = press_scale,
                    .origin = g.mapped,
                    .clip = n.parent ? std::optional<Vec4>({cr.x / ds, cr.y / ds, cr.z / ds, cr.w / ds}) : std::nullopt,
                    .takes_input = takes_input,
                    .hit_target = is_hit_target(n),
                    .pointer_region = n.pointer_target,
                    .has_help = offers_help(n, ds),
                    .drop_target = is_drop_target(n),
                    .linked_text = n.text && !n.text->links.empty() ? &n : nullptr,
                    .links_only = takes_input_on_links_only(n),
                    .text_scale = g.total_scale,
                    .device_scale = ds,
                    .scroll_container = n.visual_record() && n.visual_record()->scrolls(),
                    .turns = &out.turns,
                    .turn_layer = st.turn_layer});
  }
  fade_under_stuck_header(w, i, st);
  // Kept for the next build when it added nothing but instances and regions.
  // Glyphs are counted only by kept content, which counts them again when taken back.
  if (visit_key && node_snap.stateless && turn.turn_ref == 0 && !turn.turned && w.content_kept.value_or(true)) {
    const VisitMarks end = visit_marks(w);
    const std::uint64_t glyphs = w.content_kept ? w.kept_content.glyphs : 0;
    if (end.others == visit_start.others && end.signature == visit_start.signature &&
        end.glyphs - visit_start.glyphs == glyphs) {
      keep_visit(out.visit_memo, i, n, *visit_key, visit_outputs(out), visit_start, node_snap.forgot,
                 w.content_kept ? &w.kept_content : nullptr);
    }
  }
  if (last_state && same_paint_state(*last_state, st)) mark_unchanged(out.visit_memo, i);
}

// How many visits ahead the walk asks for a node's records: far enough for them to
// arrive before the visit, near enough to stay in the cache until it.
constexpr std::size_t prefetch_distance = 4;

// The records a visit reads first that lie apart from the flat list: the node's scene
// record and its paint record.
void prefetch_ahead(const Walk& w, std::size_t i) {
  if (i >= w.in.nodes.size()) return;
  prefetch_scene_record(w.out.scene_slots, i);
  __builtin_prefetch(&paint_of(w.in.nodes[i]));
}

// Whether the walk takes runs of visits back (see take_back_run): in flat order with
// the memo open, so that no node flies or lies in the top layer.
bool takes_back_runs(const Walk& w) {
  return w.visits_every_node && w.out.visit_memo.open && w.ex.flights.empty() && !w.in.any_top_layer;
}

// Takes back the visits from position `from` on as paint_node would, while each may be
// taken back without content of its own; returns the first position not taken back,
// which paint_node visits (the scopes closed for it stay closed: closing again closes
// nothing). A visit taken back opens no scope or cached layer and remembers no scale:
// what refuses a take-back alike for every visit is read once for the run.
std::size_t take_back_run(Walk& w, std::size_t from) {
  const ReplayGates gates = replay_gates(w);
  if (gates.pending_cache) return from;
  const BuildInputs& in = w.in;
  PaintTables& out = w.out;
  VisitMemo& memo = out.visit_memo;
  const auto nodes = in.nodes;
  const std::size_t n = nodes.size();
  for (std::size_t i = from; i < n; ++i) {
    // A visit taken back reads the node's scene record, not its paint record.
    if (i + prefetch_distance < n) prefetch_scene_record(out.scene_slots, i + prefetch_distance);
    const FlatNode& node = nodes[i];
    // A child of a visit made afresh that changed its state is made afresh: asked first,
    // so that a frame that takes few visits back spends little on the runs.
    if (!leaves_last_state(parent_fate(memo, node.parent))) return i;
    w.stack.close_for_next(w.stream, nodes, i, false);
    out.node_ids[i] = node.id;
    const auto record = scene_record(out.scene_slots, *in.scene, i, node.id);
    if (!record || !record->node->resolved) return i;
    const kelp_motion::ResolvedNode& r = *record->node->resolved;
    std::uint64_t tracks_stamp = 0;
    if (!replayable_now(w, gates, i, node, *record, r, tracks_stamp)) return i;
    const bool has_child = i + 1 < n && nodes[i + 1].parent == i;
    VisitKey key;
    fill_visit_key(key, w, i, node, *record, has_child, tracks_stamp);
    VisitMemo::Entry* kept = kept_visit(memo, i, node, key);
    // Kept content is asked whether it still stands for its painting by paint_node.
    if (!kept || kept->content != VisitMemo::no_content) return i;
    take_back_visit(memo, i, *kept, visit_outputs(out));
    out.stored[i] = 1;
    if (kept->forgets_snap) pixel_snap::forget_history(out.pixel_snap, node.id);
  }
  return n;
}

void walk(Walk& w) {
  const std::size_t n = w.in.nodes.size();
  auto& positions = w.out.paint_positions;
  if (positions) positions->resize(n, 0);
  const bool runs = takes_back_runs(w);
  // In flat order every node's paint position is its index.
  if (positions && w.visits_every_node) std::iota(positions->begin(), positions->end(), 0u);
  for (w.position = 0; w.position < n;) {
    if (runs) {
      w.position = take_back_run(w, w.position);
      if (w.position == n) break;
    }
    std::size_t i = w.position;
    if (w.use_paint_order) {
      if (w.position >= w.in.paint_order.size()) base::fatal("paint order shorter than the node list");
      i = w.in.paint_order[w.position];
      if (i >= n) base::fatal("paint order entry outside the node list");
    }
    if (positions) (*positions)[i] = static_cast<std::uint32_t>(w.position);
    ++w.position;
    if (w.visits_every_node) prefetch_ahead(w, i + prefetch_distance);
    paint_node(w, i);
  }
}

// The first node with the key path that is shown and takes input.
std::optional<std::size_t> find_visible(const Walk& w, const HelpLookup& lookup, const std::string& key) {
  const auto nodes = w.in.nodes;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path != key) continue;
    if (lookup.exiting && lookup.exiting(i)) continue;
    for (std::optional<std::size_t> at = i; at; at = nodes[*at].parent) {
      if (!w.in.scene->slot_of(nodes[*at].id)) return std::nullopt;
    }
    return lookup.excluded(i) ? std::nullopt : std::optional(i);
  }
  return std::nullopt;
}

// The help labels of show-all-help mode, or the single bubble of the resting pointer.
void run_help(Walk& w) {
  const EffectInputs& ex = w.ex;
  if (!ex.help) return;
  EffectTables& fx = w.out.effects;
  const HelpLookup lookup{.nodes = w.in.nodes, .index_of = ex.index_of, .modal_mask = w.in.modal_mask};
  if (ex.help->show_all && !ex.help_style) {
    fx.help_labels = help_labels(w.out.regions, lookup);
    ex.help->shown.reset();
    return;
  }
  const HelpStyle style = tooltip_style(ex.help_style, ex.root_dark, ex.dark);
  const HelpTiming timing{.now = ex.now,
                          .delay = style.delay.value_or(default_help_delay),
                          .grace = ex.help_style ? style.grace : 0.0,
                          .window_w = w.in.viewport[0],
                          .window_h = w.in.viewport[1],
                          .find_visible = [&](const std::string& key) { return find_visible(w, lookup, key); }};
  std::vector<double> scratch;
  const auto due = help_step(*ex.help, w.out.regions, lookup, ex.pointer, timing, ex.wakes ? *ex.wakes : scratch);
  if (!due || !ex.bubble_text) return;
  const FlatNode& n = w.in.nodes[due->node];
  const auto text = help_text_of(n, due->kind, due->sub_index);
  if (!text) return;
  BubbleAnchor anchor{.rect = {n.rect.x0, n.rect.y0, n.rect.x1, n.rect.y1}};
  const DrawnRect& dr = w.out.drawn_rect[due->node];
  if (dr.w > 0 || dr.h > 0) anchor.rect = {dr.x, dr.y, dr.x + dr.w, dr.y + dr.h};
  if (due->kind == HelpKind::Element) {
    const el::Decoration* d = decoration_of(n);
    anchor.prefers_above = d && d->help_above;
  }
  const BubbleGeometry g = paint_bubble(style, anchor, *text, *ex.bubble_text, w.in.viewport[0], w.in.viewport[1],
                                        w.in.scale, w.in.srgb_blend, w.stream.list.instances);
  ex.help->shown = ShownHelp{.text = el::strip_unit_separators(*text), .rect = {g.x, g.y, g.w, g.h}};
}

// Pending rows of virtual lists that were not seen are present at once: an entry
// nobody has seen yet finishes instead of playing off screen.
void run_unseen(Walk& w) {
  const EffectInputs& ex = w.ex;
  if (ex.pending_rows.empty()) return;
  const auto nodes = w.in.nodes;
  const auto& states = w.out.states;
  const auto& stored = w.out.stored;
  const UnseenInputs in{.key_index = ex.key_index,
                        .index_of = ex.index_of,
                        .drawn = w.out.drawn_rect,
                        .parent_clip =
                            [&](std::size_t i) {
                              const auto p = nodes[i].parent;
                              if (!p || !stored[*p]) return draw::CLIP_UNBOUNDED;
                              return states[*p].child_clip.rect;
                            },
                        .window_w = w.in.viewport[0],
                        .window_h = w.in.viewport[1],
                        .scale = w.in.scale};
  w.out.effects.unseen = unseen_rows(ex.pending_rows, in);
  if (ex.entering_scene) {
    for (const commit::NodeId id : w.out.effects.unseen) ex.entering_scene->skip_unseen_enter(id);
  }
}

std::size_t queued_events(const BuildInputs& in) { return in.events ? in.events->size() : 0; }

// Returns the queued-event mark: the queue's length before the pointer probe and help.
std::size_t finish_frame(Walk& w) {
  PaintTables& out = w.out;
  w.stack.close_all(w.stream);
  const std::size_t mark = queued_events(w.in);
  run_help(w);
  run_unseen(w);
  out.painted = true;
  // A walk in flat order wrote every node's id as it read it.
  if (!w.visits_every_node) {
    std::ranges::transform(w.in.nodes, out.node_ids.begin(), [](const FlatNode& n) { return n.id; });
  }
  if (out.effects.surface_signature != out.surface_signature) {
    out.surface_signature = out.effects.surface_signature;
    out.dirty = true;
    out.video_frame = true;
  }
  if (w.in.gpu_springs && out.spring_ids.size() < out.list.instances.size()) {
    out.spring_ids.resize(out.list.instances.size(), 0);
  }
  return mark;
}

}  // namespace

bool build(const BuildInputs& in, PaintTables& out) {
  // Both end however the build is left: the blend flag is restored first, then the
  // paint time is added to the tables that collect it.
  const runtime::timing::PhaseTimer timer = runtime::timing::PhaseTimer::start(runtime::timing::Phase::Paint);
  const el::color::BlendFlagScope blend(in.window_blend);
  Walk w{.in = in,
         .out = out,
         .stream = {out.list, out.spring_ids},
         .stack = LayerScopeStack(out.scope_storage),
         .ex = in.effects ? *in.effects : no_effects()};
  w.stack.close_cached = [&w](const LayerScopeEntry& scope, Stream& s) { close_cached_layer(w, scope, s); };
  start_frame(w);
  if (!in.nodes.empty()) walk(w);
  const std::size_t mark = finish_frame(w);
  const bool changed = in.pointer_known && in.hover ? in.hover->update() : false;
  return changed || queued_events(in) > mark;
}

}  // namespace kelp::paint::build
