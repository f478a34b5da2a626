#include "kelp/paint/feed/node_content.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <utility>
#include <variant>

#include "kelp/commit/node_paint.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/commit/text/shared_runs.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/input/links/links.h"
#include "kelp/paint/build/colours.h"
#include "kelp/paint/build/plain_content.h"
#include "kelp/paint/field_view.h"
#include "kelp/pixels/pixels.h"
#include "kelp/text/emit.h"
#include "kelp/text/para.h"
#include "kelp/window_state/window_state.h"
#include "kelp_motion/looping.h"

namespace kelp::paint::feed {

using paint::Corners;

namespace {

Corners corners(const draw::Vec4& v) { return {.x0 = v.x, .y0 = v.y, .x1 = v.z, .y1 = v.w}; }

// `scene`, when given, holds the node's live motion values.
paint::ContentNode content_node(const commit::FlatNode& n, const paint::TextContent* text,
                                const std::optional<paint::ContentImage>& image, const kelp_motion::Scene* scene) {
  paint::ContentNode out{.image = image ? &*image : nullptr,
                         .text = text,
                         .rotation_loop = n.visual && n.visual->loop &&
                                          std::holds_alternative<kelp_motion::curve::Spin>(n.visual->loop->curve)};
  // While its colour moves, a text or an icon is drawn in the colour it has reached.
  const kelp_motion::PropId text_colour = el::prop_id(el::MotionProp::text_colour);
  if (scene && paint::build::has_live_track(*scene, n.id, text_colour)) {
    out.live_text_color = scene->color(n.id, text_colour);
  }
  const el::Decoration* d = paint_of(n).decoration.get();
  if (!d) return out;
  out.shape = d->shape.get();
  // While its trim moves, a shape is drawn between the two fractions it has reached.
  const kelp_motion::PropId trim = el::prop_id(el::MotionProp::trim);
  if (out.shape && scene && paint::build::has_live_track(*scene, n.id, trim)) out.trim = scene->value2(n.id, trim);
  if (!d->icon) return out;
  out.icon = paint::ContentIcon{.source = d->icon, .tint = d->icon_tint, .rotation = d->icon_turn};
  // While its turn moves, the icon is drawn at the turn it has reached.
  if (scene && paint::build::has_live_track(*scene, n.id, el::prop_id(el::MotionProp::icon_turn)))
    out.icon_turn = scene->scalar(n.id, el::prop_id(el::MotionProp::icon_turn));
  return out;
}

std::optional<paint::Elision> elision(const commit::FlatNode& n) {
  const std::optional<commit::TextCut>& cut = n.text_fit();
  if (!cut) return std::nullopt;
  return paint::Elision{.start = cut->start, .end = cut->end};
}

bool same_elision(const std::optional<paint::Elision>& a, const std::optional<paint::Elision>& b) {
  if (!a || !b) return !a && !b;
  return a->start == b->start && a->end == b->end;
}

// The marks of a text in the shown text: their fills, and the colours they give their glyphs.
void marks_of(const el::TextBody& body, const std::optional<paint::Elision>& elided, const text::ParaLayout& layout,
              paint::TextContent& out) {
  out.mark_fills.clear();
  out.record_colours.clear();
  const auto shown = static_cast<std::uint32_t>(layout.text.size());
  for (const el::TextMark& m : body.marks) {
    auto [start, end] = paint::displayed_link_range(m.start, m.end, elided);
    start = std::min(start, shown);
    end = std::min(end, shown);
    if (start >= end) continue;
    out.mark_fills.push_back({.start = start, .end = end, .color = m.fill});
    if (m.color) out.record_colours.push_back({.start = start, .end = end, .color = *m.color});
  }
}

// The struck ranges of a text in the shown text: a range reaching into an elided part
// goes through the ellipsis that stands for it.
void strikes_of(const el::TextBody& body, const std::optional<paint::Elision>& elided, const text::ParaLayout& layout,
                paint::TextContent& out) {
  out.line_decorations.clear();
  const auto shown = static_cast<std::uint32_t>(layout.text.size());
  for (const el::WordRecord& r : body.edit_ranges) {
    const el::TextRange range = el::edit_range_of(r);
    auto [start, end] = paint::displayed_selection_range(range.start, range.end, elided);
    start = std::min(start, shown);
    end = std::min(end, shown);
    if (start < end) out.line_decorations.push_back(text::StrikeRange{.start = start, .end = end});
  }
}

// The pills of a text as its painters read them: item i is pill i, whose layout room is
// the layout's inline object i; a pill with a picture is an object whose number is its
// picture's place among the text's pictures, so a text of plain pills builds none.
// `images`, when given, watches the pictures for changes.
void pills_of(const el::TextBody& body, const std::optional<paint::Elision>& elided, paint::WindowImages* images,
              paint::TextContent& out) {
  out.pills.clear();
  out.pill_images.clear();
  out.pill_style = body.pill_style;
  out.default_pill_tint = body.default_pill_tint;
  if (elided) return;  // a shortened text is laid out without its pills' room
  for (const el::TextPill& p : body.pills) {
    text::InlineItem& item = out.pills.emplace_back(text::InlineItem{.icon = p.icon,
                                                                     .flags = p.color ? 1u : 0u,
                                                                     .color = p.color.value_or(el::Color{}),
                                                                     .start = p.start,
                                                                     .end = p.end});
    if (!p.picture) continue;
    item.object = static_cast<std::uint32_t>(out.pill_images.size());
    item.size = p.picture->size;
    paint::PillImage& image = out.pill_images.emplace_back(paint::PillImage{.corner_radius = p.picture->corner_radius});
    if (p.picture->pixels) {
      if (images) images->watch(*p.picture->pixels);
      const auto [width, height] = p.picture->pixels->size();
      image.image = paint::ContentImage{.pixels = p.picture->pixels, .width = width, .height = height};
    }
  }
}

// The paragraph blocks of a rich text as its block painter reads them: the markers of its
// list items, the bars of its quotes and the bands of its code lines, in the field's
// colours (its code band and its quote bar).
void rich_of(const el::TextBody& body, const std::optional<paint::Elision>& elided, paint::TextContent& out) {
  out.rich.reset();
  if (elided) return;
  std::vector<text::BlockKind> blocks = commit::text_layout::layout_blocks(body);
  if (blocks.empty()) return;
  out.rich = text::paint::RichText{.style = out.style,
                                   .blocks = std::move(blocks),
                                   .continuing = {body.soft_breaks.begin(), body.soft_breaks.end()},
                                   .marker_color = std::nullopt,
                                   .code_band = body.field_paint.colors[1],
                                   .quote_bar = body.field_paint.colors[3]};
}

}  // namespace

paint::ContentParams content_params(const paint::build::ContentContext& c) {
  paint::ContentParams p;
  p.turn_present = c.sequence_value.has_value();
  p.turn = c.sequence_value.value_or(0.0f);
  p.box_scaled = c.travel_fit_scale.has_value();
  p.box_scale = c.travel_fit_scale.value_or(1.0f);
  p.box_offset = c.travel_fit_offset;
  p.caret_visible = c.caret_rect.has_value();
  if (c.caret_rect) p.caret_rect = {c.caret_rect->x, c.caret_rect->y, c.caret_rect->z, c.caret_rect->w};
  p.content_box = corners(c.box);
  p.sizing_box = corners(c.device_box);
  p.layout_size = c.layout_size;
  p.radii = c.radii;
  p.scale = c.node_scale;
  p.opacity = c.paint_opacity;
  // A shape draws on as its scene fade rises: an entering look with a fade
  // below 1 traces the shape's strokes out as the element appears.
  p.draw_fraction = c.scene_fade;
  p.clip = {.clip = c.clip, .fade_widths = c.edge_fades};
  p.visible = c.visible;
  p.tint_blend = c.hover_amount;
  p.snap_text = c.snap;
  p.scale_mode = c.scale_mode;
  // While its scale changes a node's text keeps the raster of the scale it last rested at.
  p.raster_scale = c.base_zoom;
  return p;
}

void NodeContent::begin(std::span<const commit::FlatNode> nodes, const paint::ContentFrame& frame,
                        const window_state::WindowState* window, paint::WindowImages* images,
                        text::FieldScrolls* scrolls, const TextFlights* flights) {
  nodes_ = nodes;
  scrolls_ = scrolls;
  flights_ = flights;
  images_ = images;
  frame_ = frame;
  window_ = window;
  glyphs_ = 0;
}

void NodeContent::reveal_of(const commit::FlatNode& n, paint::TextContent& out) const {
  out.reveal.reset();
  if (!reveals_ || n.text->word_duration < 0) return;
  const auto mark = reveals_->find(n.id);
  if (mark == reveals_->end() || mark->second.words.empty()) return;
  out.reveal = paint::RevealMark{.marks = mark->second.words, .duration = mark->second.duration};
  // A node on a clock of its own fades its words in on that clock.
  if (window_ && window_->motion) {
    const kelp_motion::Store& store = window_->motion->store;
    if (store.node_clock(n.id).value_or(0) != 0) out.reveal->clock = store.clock_time(n.id);
  }
}

bool NodeContent::read_again(const commit::FlatNode& n) const {
  return !read_.body.lock().same_record(n.text) || !read_.layout.lock().same_record(n.text_layout) ||
         !same_elision(read_.elided, text_.elided) || read_.images != images_;
}

const paint::TextContent* NodeContent::text_of(std::size_t node, const commit::FlatNode& n) {
  if (!n.text || !n.text_layout) return nullptr;
  const el::TextBody& body = *n.text;
  text_.layout = n.text_layout;
  text_.color = body.color;
  text_.spans = body.spans;
  text_.style = commit::text_layout::layout_style(body.style);
  text_.insets = {n.insets.left, n.insets.top, n.insets.right};
  text_.laid_out_width = n.width();
  text_.alignment = body.align;
  text_.line_align = commit::text_layout::alignment_mode(body);
  text_.elided = elision(n);
  text_.links = body.links;
  text_.strip_piece.reset();
  if (frame_.text && body.shared_runs && !n.edit) {
    const commit::text_layout::BodyInputs in(body, frame_.device_scale);
    if (std::optional<commit::text_layout::SharedPiece> piece = commit::text_layout::shared_piece(*frame_.text, in)) {
      text_.strip_piece =
          paint::TextContent::StripPiece{.strip = std::move(piece->runs), .entry = body.shared_runs->entry,
                                         .scale = frame_.device_scale};
    }
  }
  text_.link_state = window_ && !body.links.empty()
                         ? input::links::link_paint_state(*window_, static_cast<std::uint32_t>(node))
                         : paint::LinkPaintState{};
  if (read_again(n)) {
    marks_of(body, text_.elided, *n.text_layout, text_);
    strikes_of(body, text_.elided, *n.text_layout, text_);
    pills_of(body, text_.elided, images_, text_);
    rich_of(body, text_.elided, text_);
    ++reads_;
    // The spans' colour classes are made here for the body's colour, which the glyphs are
    // mostly painted in, in the one pass over the spans that finds the tallest for the
    // band: the glyphs then take them without reading the spans again.
    text_.tallest_span =
        paint::TextContent::TallestSpan{.size = text::keep_run_colors(body.color, body.spans, run_colours_, reads_)};
    read_ = {.body = base::Weak<el::TextBody>(n.text),
             .layout = base::Weak<text::ParaLayout>(n.text_layout),
             .elided = text_.elided,
             .images = images_};
  } else {
    // A pill's picture may have been filled since (the record holds the same pixels), and
    // the pictures are watched in every frame that draws them.
    for (paint::PillImage& image : text_.pill_images) {
      if (!image.image || !image.image->pixels) continue;
      if (images_) images_->watch(*image.image->pixels);
      std::tie(image.image->width, image.image->height) = image.image->pixels->size();
    }
  }
  text_.run_colours = &run_colours_;
  text_.spans_serial = reads_;
  reveal_of(n, text_);
  const bool flights = flights_ && !flights_->empty();
  text_.flight_target = flights && flights_->is_target(n.key_path, n.key);
  text_.edit.reset();
  if (n.edit) {
    const bool focused = window_ && window_->focused_key && *window_->focused_key == n.key_path;
    text_.edit = paint::field_view(*n.edit, focused);
    text_.edit->hidden_by_flight =
        flights && flights_->source_weight(n.key_path, n.key, frame_.now, window_ && window_->reduced_motion) > 0;
    text_.edit->scrolls = scrolls_;
    text_.edit->key_path = n.key_path;
  }
  return &text_;
}

void NodeContent::paint(std::size_t node, const paint::build::ContentContext& context,
                        std::span<const paint::SelectedRange> selected, std::uint64_t& cached_instances,
                        std::vector<draw::Instance>& out) {
  const commit::FlatNode& n = nodes_[node];
  text_.selected.reset();
  if (n.text && n.text->selectable != 0) {
    const auto mine = std::find_if(selected.begin(), selected.end(), [&](const auto& r) { return r.node == node; });
    if (mine != selected.end()) {
      text_.selected = std::pair(static_cast<std::uint32_t>(mine->start), static_cast<std::uint32_t>(mine->end));
      text_.selection_color = n.text->selection_color;
    }
  }
  image_.reset();
  const el::Decoration* d = paint_of(n).decoration.get();
  if (images_ && d && d->image) image_ = images_->image_of(*d->image);
  frame_.instances = &out;
  const std::uint32_t glyphs_before = glyphs_;
  paint::content(frame_, content_node(n, text_of(node, n), image_, window_ ? window_->motion.get() : nullptr),
                 content_params(context), glyphs_);
  // The frame's count is of the glyphs drawn: those that survived the clip and the reveal.
  cached_instances += glyphs_ - glyphs_before;
}

bool NodeContent::keepable(std::size_t node) {
  if (node >= nodes_.size()) return false;
  const commit::FlatNode& n = nodes_[node];
  if (!paint::build::plain_content(n)) return false;
  if (flights_ && !flights_->empty()) return false;
  return !(n.text && reveals_ && !reveals_->empty() && reveals_->contains(n.id));
}

paint::build::KeepRule NodeContent::keep_rule() {
  // Without flights or revealing words, `keepable` asks the node's records alone.
  const bool flights = flights_ && !flights_->empty();
  const bool reveals = reveals_ && !reveals_->empty();
  return flights || reveals ? paint::build::KeepRule::ask : paint::build::KeepRule::plain;
}

std::uint64_t NodeContent::frame_word() const {
  return std::uint64_t{std::bit_cast<std::uint32_t>(frame_.device_scale)} | (frame_.encode_srgb ? 1ull << 32 : 0) |
         (frame_.srgb_text ? 1ull << 33 : 0) | (frame_.text ? 1ull << 34 : 0) | (frame_.glyph_images ? 1ull << 35 : 0);
}

bool NodeContent::paint_kept(std::size_t node, const paint::build::ContentContext& context,
                             std::span<const paint::SelectedRange> selected, std::uint64_t& cached_instances,
                             std::vector<draw::Instance>& out, paint::build::KeptContent& kept) {
  kept = {.frame = frame_word()};
  // The frame's flag is kept aside so that this painting's own use of a quantised raster shows.
  const bool quantised_before = std::exchange(frame_.quantised_raster_used, false);
  const std::uint32_t glyphs_before = glyphs_;
  if (frame_.text) text::begin_use(*frame_.text, kept.text);
  paint(node, context, selected, cached_instances, out);
  if (frame_.text) text::end_use(*frame_.text);
  kept.glyphs = glyphs_ - glyphs_before;
  const bool quantised = frame_.quantised_raster_used;
  frame_.quantised_raster_used = quantised || quantised_before;
  return !quantised && kept.text.reusable;
}

bool NodeContent::take_back(paint::build::KeptContent& kept, std::uint64_t& cached_instances) {
  if (kept.frame != frame_word()) return false;
  if (frame_.text && !text::use_again(*frame_.text, kept.text)) return false;
  glyphs_ += kept.glyphs;
  cached_instances += kept.glyphs;
  return true;
}

}  // namespace kelp::paint::feed
