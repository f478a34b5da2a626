/*
 * Turns the flattened nodes and the resolved motion scene into one frame's paint tables:
 * display-list instances and surfaces, per-node painted state and input regions. build resets the
 * tables, walks the nodes in list order or paint order, then closes the layer scopes still open.
 * Each visit starts from the parent's stored state, works out opacity, geometry, snapping, clip
 * and group, paints what is visible and stores the state its children will read. A parent must
 * therefore be visited before its children.
 */
#include "kelp/paint/build/build.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp/el/color.h"
#include "kelp/paint/build/box.h"
#include "kelp/paint/build/clip_scopes.h"
#include "kelp/paint/build/colours.h"
#include "kelp/paint/build/geometry.h"
#include "kelp/paint/build/opacity.h"

namespace kelp::paint {

namespace {

namespace props {
// shadow_colour and shadow each start a run of four ids, one for each of the first four shadows:
// the shadow at index 2 takes its colour from 71 and its lanes from 92.
inline constexpr kelp_motion::PropId hover = 73, shadow_colour = 69, shadow = 90, element_scale = 89;
}

using commit::FlatNode;

// The state of one build, passed to the helpers below. It refers to the inputs and tables without
// owning them, so it mustn't outlive either.
struct Walk {
  const BuildInputs& in;
  PaintTables& out;
  Stream stream;
  LayerScopeStack stack;
  bool use_paint_order = false;
  std::size_t position = 0;  // the next visit position
};

const el::Decoration* decoration_of(const FlatNode& n) { return n.props.decoration.get(); }

// Whether a parent in the paint-order list needs its children painted in its own group.
bool needs_group(const BuildInputs& in, const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  if ((d && d->clip) || n.group_rest || n.props.opacity < 1.0f) return true;
  // The declared values may be at rest while motion fades, blurs or turns the node, so the scene
  // is asked too. Its opacity counts only strictly between 0 and 1.
  const auto r = in.scene->resolved(n.id);
  return r && ((r->opacity > 0 && r->opacity < 1.0f) || r->blur > 0 || std::fabs(r->rotation) > 1e-6f);
}

bool decide_paint_order(const BuildInputs& in) {
  const auto order = in.paint_order;
  if (in.paint_order_forced) return !order.empty();
  // Unless forced, the paint order is used only when some node directly follows its own parent in
  // it and that parent needs a group. In the order 0, 2, 1 with both 1 and 2 children of 0, only
  // the pair 0, 2 is a candidate.
  for (std::size_t k = 1; k < order.size(); ++k) {
    const FlatNode& b = in.nodes[order[k]];
    if (b.parent && *b.parent == order[k - 1] && needs_group(in, in.nodes[order[k - 1]])) return true;
  }
  return false;
}

void start_frame(Walk& w) {
  PaintTables& out = w.out;
  const std::size_t n = w.in.nodes.size();
  out.list.instances.clear();
  out.list.surfaces.clear();
  out.list.instance_tags.clear();
  out.spring_ids.clear();
  out.regions.clear();
  out.ime_area.reset();
  out.cached_instances = 0;
  // From here on the per-node tables are indexed by node, not by visit position. stored must start
  // at 0, since entry_state uses it to tell whether a parent has left a state in this build.
  out.states.assign(n, PaintState{});
  out.stored.assign(n, 0);
  out.drawn_rect.assign(n, DrawnRect{});
  out.drawn_scale.assign(n, 1.0f);
  out.on_screen.assign(n, 0);
  w.use_paint_order = decide_paint_order(w.in);
}

// The state a node starts from: its parent's as stored in this build, else the defaults.
PaintState entry_state(const Walk& w, const FlatNode& n) {
  if (n.parent) {
    if (*n.parent >= w.out.states.size()) base::fatal("parent index outside the paint states");
    // A parent that paint_node left early has stored nothing; its children then start from plain
    // defaults, without the view offset that roots get.
    return w.out.stored[*n.parent] ? w.out.states[*n.parent] : PaintState{};
  }
  PaintState st;
  // Negative zero is the neutral value for addition: adding it keeps even the sign of a zero,
  // where adding +0 would turn -0 into +0.
  const float y = w.in.view_offset_y ? -*w.in.view_offset_y : -0.0f;
  st.translation[1] = y;
  // The offset is noted as a shift too, so that snap_plain can take it out before rounding and a
  // box keeps its pixel size while the view scrolls.
  st.layout_shift[1] = y;
  return st;
}

// Looks only at the visit after this one, and relies on walk having moved position past i already.
// In list order the successor is simply i + 1.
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

el::Color hover_colour(const FlatNode& n) { return n.props.further_colors[0]; }
el::Color press_colour(const FlatNode& n) { return n.props.further_colors[1]; }

bool has_gradient(const el::Decoration* d) { return d && (d->gradient || d->fill_gradient); }

// The parts a node paints of its own, for the opacity and group decisions.
int own_parts(const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  // Each kind counts once, however many entries it has: a border, a background and two shadows
  // make 3.
  int parts = 0;
  if (n.props.border_width > 0 && n.props.border_color.a > 0) ++parts;
  if (has_gradient(d)) ++parts;
  if (n.props.background.a > 0) ++parts;
  if (d && d->shape) ++parts;
  if (d && d->image) ++parts;
  if (d && d->icon) ++parts;
  if (d && !d->shadows.empty()) ++parts;
  if (n.text) ++parts;
  return parts;
}

// Corner radii of the box in device pixels, limited to half the shorter side.
std::array<float, 4> box_radii(const kelp_motion::ResolvedNode& r, const FlatNode& n, float geometry_scale,
                               const Vec4& box) {
  // Here z and w are a width and a height. A box of 40 by 10 gives a limit of 5, so a radius of 8
  // at scale 1 comes out as 5; a negative size gives 0.
  const float limit = std::fmax(std::fmin(box.z, box.w) * 0.5f, 0.0f);
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const float declared = std::fabs(n.props.radii[i]);
    // 0 from the scene means the corner isn't animated, so the declared radius stands. Signs are
    // dropped because they only mark continuous corners.
    const float shown = r.radii[i] != 0 ? std::fabs(r.radii[i]) : declared;
    out[i] = std::fmin(shown * geometry_scale, limit);
  }
  return out;
}

bool continuous_corners(const FlatNode& n) {
  // One negative radius is enough to make all four corners continuous.
  return std::ranges::any_of(n.props.radii, [](float r) { return r < 0; });
}

void paint_shadows(Walk& w, const FlatNode& n, const BoxRecord& box) {
  const el::Decoration* d = decoration_of(n);
  if (!d) return;
  const kelp_motion::Scene& scene = *w.in.scene;
  for (std::size_t i = 0; i < d->shadows.size(); ++i) {
    el::BoxShadow s = d->shadows[i];
    const auto idx = static_cast<kelp_motion::PropId>(i);
    const el::Color colour =
        i < 4 ? animated_colour(scene, n.id, static_cast<kelp_motion::PropId>(props::shadow_colour + idx), s.color)
              : s.color;
    // Tests the animated colour, so a shadow declared transparent can still fade in, and the
    // negated comparison also drops a NaN alpha. Inset shadows push nothing here; has_inset_shadow
    // looks at them for the border.
    if (!(colour.a > 0) || s.inset) continue;
    if (i < 4 && has_live_track(scene, n.id, static_cast<kelp_motion::PropId>(props::shadow + idx))) {
      // The four lanes: offset x, offset y, blur, spread.
      if (const auto g = scene.rect(n.id, static_cast<kelp_motion::PropId>(props::shadow + idx))) {
        s.x = g->x;
        s.y = g->y;
        // Only the blur is floored at 0, since a moving value can overshoot below it; offsets and
        // spread keep their sign.
        s.blur = std::fmax(g->width, 0.0f);
        s.spread = g->height;
      }
    }
    push_shadow(w.stream.list.instances, s, colour, box);
  }
}

bool has_inset_shadow(const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  return d && std::ranges::any_of(d->shadows, [](const el::BoxShadow& s) { return s.inset && s.color.a > 0; });
}

struct NodeBox {
  bool painted = false;
  float paint_opacity = 1;
  Border border;
  BoxColours colours;
  std::array<float, 4> signed_radii{};
};

NodeBox paint_box(Walk& w, const FlatNode& n, const kelp_motion::ResolvedNode& r, const PaintState& st,
                  const Vec4& snapped, float total_scale, float factor) {
  const BuildInputs& in = w.in;
  const el::Decoration* d = decoration_of(n);
  const float ds = in.scale;
  const float gs = total_scale * ds;
  NodeBox nb{.painted = true, .paint_opacity = factor};
  BoxRecord box;
  // snapped holds edges, while rect holds an origin and a size: {10, 20, 50, 40} becomes {10, 20,
  // 40, 20}.
  box.rect = {snapped.x, snapped.y, snapped.z - snapped.x, snapped.w - snapped.y};
  box.radii = box_radii(r, n, gs, box.rect);
  box.signed_radii = box.radii;
  // The negative form marks continuous corners. It is kept apart for now because the shadows and
  // the hole radius below work from plain lengths.
  if (continuous_corners(n)) {
    for (float& q : box.signed_radii) q = -q;
  }
  box.geometry_scale = gs;
  box.device_scale = ds;
  box.paint_opacity = factor;
  box.clip = st.clip.rect;
  box.fades = st.clip.fades;
  box.srgb_blend = in.srgb_blend;
  const el::Color fill = animated_colour(*in.scene, n.id, 64, n.props.background);
  const bool gradient = has_gradient(d);
  const bool shadows = d && !d->shadows.empty();
  // An opaque fill painted at, say, 0.5 is see-through, so a shadow beneath it would show. The
  // hole marks that case, with the largest corner as its single radius. At full opacity solid is
  // set instead, unless there is a gradient.
  if (shadows && fill.a >= 1 && factor < 1) {
    box.hole = true;
    const float m = std::fmax(std::fmax(box.radii[0], box.radii[1]), std::fmax(box.radii[2], box.radii[3]));
    box.hole_radius = continuous_corners(n) ? -m : m;
  }
  box.solid = shadows && fill.a >= 1 && factor >= 1 && !gradient;
  paint_shadows(w, n, box);
  // From here the box carries the signed radii; moving this above paint_shadows would hand the
  // shadows negative ones.
  box.radii = box.signed_radii;

  StateInputs state{.hover_colour = hover_colour(n), .press_colour = press_colour(n)};
  const Vec4 overlay = state_overlay(*in.scene, n.id, state, in.srgb_blend);
  nb.colours = box_colours(*in.scene, n.id, n.props.background, overlay, true, gradient, in.srgb_blend);
  BorderInputs bi{.width_points = n.props.border_width,
                  .colour = n.props.border_color,
                  .per_side = d && d->per_side,
                  .side_widths = d ? d->side_widths : std::array<float, 4>{},
                  .device_scale = ds,
                  .node_scale = total_scale,
                  .paint_opacity = factor,
                  .srgb_blend = in.srgb_blend};
  nb.border = border_of(*in.scene, n.id, bi);
  if (d && d->border_dash) {
    // A dashed border is drawn by its own instance, never by the box.
    nb.border.colour = {};
    nb.border.width = 0;
    nb.border.kind = 0;
    nb.border.visible = false;
  }
  // With a visible inset shadow the border is pushed as a ring of its own after the box. A dashed
  // border was cleared just above, so it never gets here as visible.
  const bool defer = nb.border.visible && nb.border.width > 0 && has_inset_shadow(n);
  push_box(w.stream.list.instances, box,
           {.colours = nb.colours, .border = nb.border, .has_gradient = gradient, .defer_border = defer});
  if (defer) push_deferred_ring(w.stream.list.instances, box, nb.border);
  nb.signed_radii = box.signed_radii;
  return nb;
}

// Decides whether the children may snap against this box. Hover and press colours count even at
// rest, so the answer doesn't change as the pointer comes and goes.
bool paints_a_box(const FlatNode& n) {
  const el::Decoration* d = decoration_of(n);
  return (n.props.border_width > 0 && n.props.border_color.a > 0) || n.props.background.a > 0 ||
         hover_colour(n).a > 0 || press_colour(n).a > 0 || has_gradient(d);
}

bool inside_modal(const BuildInputs& in, std::size_t i) {
  // An empty mask lets all nodes through; with a mask, an index past its end counts as outside the
  // modal.
  if (in.modal_mask.empty()) return true;
  return i < in.modal_mask.size() && in.modal_mask[i] == 1;
}

void paint_node(Walk& w, std::size_t i) {
  const BuildInputs& in = w.in;
  PaintTables& out = w.out;
  const FlatNode& n = in.nodes[i];
  const float ds = in.scale;
  // Runs before the early returns below, so that scopes due to end at this visit do so even when
  // the node itself paints nothing.
  w.stack.close_for_entry(w.stream, in.nodes, i, false);
  const auto slot = in.scene->slot_of(n.id);
  // Leaving here or just below keeps what start_frame set: stored and on_screen at 0, a default
  // drawn_rect, and no input region.
  if (!slot) return;
  const auto& resolved = in.scene->node(*slot).resolved;
  if (!resolved) return;
  const kelp_motion::ResolvedNode& r = *resolved;

  PaintState st = entry_state(w, n);
  // Copied before the node's own clip can narrow it, because the input region at the end is cut by
  // what the parent handed down.
  const ClipSet inherited_child_clip = st.child_clip;
  // Works from the rectangles and states stored so far in this build, so an anchor has to be
  // visited earlier. It comes before geometry_of, which reads the translation in st.
  if (n.anchor_key()) {
    place_anchored({.nodes = in.nodes,
                    .drawn = out.drawn_rect,
                    .states = out.states,
                    .index = i,
                    .scene_rect = r.rect,
                    .window = in.viewport},
                   st);
  }

  // Opacity.
  const el::Decoration* d = decoration_of(n);
  const bool has_child = next_is_child(w, i);
  const bool hover_driven = hover_colour(n).a > 0;
  const Opacity op = opacity_of({
      .inherited = st.opacity,
      .parent_hover = st.group_hover,
      .scene_opacity = r.opacity,
      .presence_blur = r.blur,
      .element_opacity = n.props.opacity,
      .group_rest = n.group_rest ? std::optional<std::pair<float, float>>({1.0f, 1.0f}) : std::nullopt,
      .group_rest_value = n.group_rest ? in.scene->scalar(n.id, 94) : std::nullopt,
      .hover_driven = hover_driven,
      .hover_value = hover_driven ? in.scene->scalar(n.id, props::hover) : std::nullopt,
      .has_child = has_child,
      .painted_parts = own_parts(n),
  });

  // Scale, painted rectangle and snapping.
  const float node_scale =
      n.scale_tracked ? in.scene->scalar(n.id, props::element_scale).value_or(n.scale) : n.scale;
  const Geometry g = geometry_of({.scene_rect = {r.rect[0], r.rect[1], r.rect[2], r.rect[3]},
                                  .origin = r.origin,
                                  .layout_size = {n.width(), n.height()},
                                  .presence_scale = r.scale_x,
                                  .node_scale = node_scale,
                                  .presence_blur = r.blur,
                                  .device_scale = ds,
                                  .state = &st});
  st.zoom_origins = g.zoom_origins;
  const float vw = in.viewport[0] * ds, vh = in.viewport[1] * ds;
  // A turned box has no edges along the pixel grid, so only an unrotated one is snapped.
  const bool snappable = !st.no_snap && r.rotation == 0.0f;
  // A node in a cached layer skips the view test and counts as in view wherever it lies.
  const bool view = snappable && (st.in_cached_layer || in_view(g.device_rect, st.clip.rect, g.reach, vw, vh));
  const auto& o = g.zoom_origins;
  // True when no zoom is in force: the origins map onto themselves and the scale is 1 within
  // 0.00001. Only then is the device rectangle a plain shift of the layout, as the snapping below
  // presumes.
  const bool identity = o[0] == o[2] && o[1] == o[3] && !(std::fabs(g.total_scale - 1) > 0.00001f);
  Vec4 snapped = g.device_rect;
  bool snap_word = false;
  std::optional<SnapReference> reference;
  if (view && identity) {
    const PlainSnap ps = snap_plain(g.device_rect, {st.layout_shift[0] * ds, st.layout_shift[1] * ds},
                                    st.snap_reference);
    snapped = ps.rect;
    reference = ps.reference;
    snap_word = true;
  }
  // Raises the right and bottom edges to the left and top ones, so that an inverted box is stored
  // with size 0 instead of a negative one.
  const Vec4 bounds{snapped.x, snapped.y, std::fmax(snapped.z, snapped.x), std::fmax(snapped.w, snapped.y)};
  // Stored in points: at a device scale of 2 the edges {20, 10, 60, 30} become origin 10, 5 and
  // size 20, 10.
  out.drawn_rect[i] = {bounds.x / ds, bounds.y / ds, (bounds.z - bounds.x) / ds, (bounds.w - bounds.y) / ds};
  out.drawn_scale[i] = g.total_scale;

  // On screen.
  const Vec4 c = st.in_cached_layer ? intersect(st.child_clip.rect, st.clip.rect) : st.clip.rect;
  const float m = g.reach + 2.0f;
  // Uses the snapped bounds, unlike the view test, which has to come before snapping. The margin
  // keeps a box whose blur still reaches in: with a reach of 6 and a clip starting at 0, a right
  // edge at -8 still counts.
  const bool on_screen = bounds.z >= nan_max(c.x, 0) - m && bounds.x <= nan_min(c.z, vw) + m &&
                         bounds.w >= nan_max(c.y, 0) - m && bounds.y <= nan_min(c.w, vh) + m;
  out.on_screen[i] = on_screen ? 1 : 0;

  // Clip and scopes.
  std::optional<Radii4> radii;
  if (d && d->clip) {
    std::array<float, 4> declared{};
    // Makes the same choice as node_clip_radii: a box that declares no corners clips square,
    // whatever the scene holds, and otherwise each corner falls back to its declared radius where
    // the scene has 0.
    if (std::ranges::any_of(n.props.radii, [](float q) { return q != 0; })) {
      for (std::size_t k = 0; k < 4; ++k) declared[k] = r.radii[k] != 0 ? std::fabs(r.radii[k]) : std::fabs(n.props.radii[k]);
    }
    radii = clip_radii(declared, g.total_scale, ds, snapped.z - snapped.x, snapped.w - snapped.y,
                       continuous_corners(n));
  }
  // The clip comes first because apply_group takes its outcome, and both may change the state that
  // the painting below reads.
  const ClipOutcome clip = apply_clip(w.stream, w.stack, st, {.owner = i, .node_rect = snapped, .clip_radii = radii});
  const GroupOutcome group = apply_group(w.stream, w.stack, st, clip,
                                         {.owner = i,
                                          .node_rect = snapped,
                                          .own_opacity = op.own_opacity,
                                          .layer_blur = g.layer_blur,
                                          .device_scale = ds,
                                          .visible = op.visible,
                                          .opacity_layer = op.opacity_layer,
                                          .on_screen = on_screen,
                                          .own_primitives = own_parts(n),
                                          .has_child = has_child});
  // Taken after the scopes are set up, so that finish_content stamps only what is pushed for this
  // node from here on.
  const std::size_t first_instance = out.list.instances.size();
  const std::size_t first_surface = out.list.surfaces.size();

  // The node's own box and content.
  const bool gate = op.visible && group.own_factor > 0.001f && on_screen && !st.culled;
  NodeBox nb;
  // Only the painting is skipped for a hidden or off-screen node. Its state is still stored below,
  // as a child can lie on screen when its parent doesn't.
  if (gate) {
    nb = paint_box(w, n, r, st, snapped, g.total_scale, group.own_factor);
    if (in.content) {
      ContentContext cx{.box = snapped,
                        .device_box = g.device_rect,
                        .layout_size = {g.layout_rect.z - g.layout_rect.x, g.layout_rect.w - g.layout_rect.y},
                        .radii = nb.signed_radii,
                        .node_scale = g.total_scale,
                        .paint_opacity = nb.paint_opacity,
                        .scene_fade = r.fade,
                        .clip = st.clip.rect,
                        .edge_fades = st.clip.fades,
                        .hover_amount = st.group_hover,
                        .base_zoom = st.base_zoom,
                        .snap = false,
                        .scale_mode = st.scale_mode};
      // Pushed after the box, so the content lies over the fill.
      in.content->paint(i, cx, in.selected_ranges, out.cached_instances, out.list.instances);
    }
  }
  std::optional<TextOverflow> overflow;
  if (n.text && n.text_layout) {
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
  // Has to follow the box and the content, since it stamps everything from first_instance to the
  // end of the list.
  finish_content(out.list, out.spring_ids,
                 {.first_instance = first_instance,
                  .first_surface = first_surface,
                  .clip = st.clip,
                  .pending_rounded_clip = st.pending_rounded_clip,
                  .spring_node = st.spring_node,
                  .gpu_springs = in.gpu_springs,
                  .text = overflow});

  // What the children inherit.
  // No step here shifts the children (scrolling does), so a snapped box hands on its
  // reference whenever it paints one.
  st.snap_reference = (snap_word && paints_a_box(n)) ? reference : std::nullopt;
  st.snap_layer = 0;
  st.opacity = op.node_opacity;
  // An opened group applies its opacity to the whole layer, so inside it the children start again
  // from 1. Otherwise the factors multiply: 0.8 inherited and 0.5 passed on give 0.4.
  st.layer_opacity = group.opened ? 1.0f : std::clamp(st.layer_opacity * op.passed_on, 0.0f, 1.0f);
  merge_fades(st.child_clip, st.clip.fades, st.clip.origin);
  st.child_clip.rect = intersect(st.child_clip.rect, st.clip.rect);
  st.zoom = g.total_scale;
  st.blur = g.blur_total;
  st.group_hover = op.group_hover;
  // In any other scale mode the base values stay as inherited, so descendants keep the zoom of the
  // last ancestor in mode 0.
  if (st.scale_mode == 0) {
    st.base_origin_pre = {o[0], o[1]};
    st.base_zoom = g.total_scale;
    st.base_origin_post = {o[2], o[3]};
  }
  // Comes after all changes to st, so children get the finished state; the flag beside it makes
  // entry_state accept it.
  out.states[i] = st;
  out.stored[i] = 1;

  // Input regions.
  const bool takes_input = !n.inert && inside_modal(in, i) && on_screen && op.node_opacity > 0.001f;
  const auto& cr = inherited_child_clip.rect;
  // Regions are in points, so the clip is divided by the device scale: an edge at 400 with a scale
  // of 2 becomes 200. A root has no parent clip and passes none.
  record_regions(out.regions,
                 {.node = n.id,
                  .painted = g.painted_rect,
                  .clip = n.parent ? std::optional<Vec4>({cr.x / ds, cr.y / ds, cr.z / ds, cr.w / ds}) : std::nullopt,
                  .takes_input = takes_input,
                  .hit_target = is_hit_target(n),
                  .drop_target = is_drop_target(n)});
}

void walk(Walk& w) {
  const std::size_t n = w.in.nodes.size();
  for (w.position = 0; w.position < n;) {
    std::size_t i = w.position;
    if (w.use_paint_order) {
      // The loop makes one visit per node, so the order needs at least that many entries; both
      // checks stop the build before an index out of range is used.
      if (w.position >= w.in.paint_order.size()) base::fatal("paint order shorter than the node list");
      i = w.in.paint_order[w.position];
      if (i >= n) base::fatal("paint order entry outside the node list");
    }
    // Advanced before painting, because next_is_child reads position as the visit that follows.
    ++w.position;
    paint_node(w, i);
  }
}

void finish_frame(Walk& w) {
  PaintTables& out = w.out;
  // Closing scopes can still add to the stream, so it precedes the padding below, which brings
  // spring_ids up to one entry per instance with 0 for the rest.
  w.stack.close_all(w.stream);
  out.painted = true;
  out.node_ids.clear();
  for (const FlatNode& n : w.in.nodes) out.node_ids.push_back(n.id);
  if (w.in.gpu_springs && out.spring_ids.size() < out.list.instances.size()) {
    out.spring_ids.resize(out.list.instances.size(), 0);
  }
}

}  // namespace

bool build(const BuildInputs& in, PaintTables& out) {
  // Stays in force until build returns, so colour work throughout the walk follows the same blend
  // setting.
  const el::color::BlendFlagScope blend(in.srgb_blend);
  Walk w{.in = in, .out = out, .stream = {out.list, out.spring_ids}, .stack = LayerScopeStack(out.scope_storage)};
  start_frame(w);
  if (!in.nodes.empty()) walk(w);
  finish_frame(w);
  // Hover is updated only after this frame's regions are recorded. Without a known pointer or a
  // hover object the result is false.
  return in.pointer_known && in.hover ? in.hover->update() : false;
}

}  // namespace kelp::paint
