#include "kelp/text/emit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "kelp/text/color.h"
#include "kelp/text/hash.h"
#include "kelp/text/line_window.h"
#include "kelp/text/sfnt.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {

// What the layout glyph cache keeps of one layout (named outside the file's
// private namespace: the cache's declaration in the header owns them).
struct CachedGlyph {
  std::uint32_t id = 0;
  float x = 0, y = 0;
  std::uint32_t run = 0;
  std::int32_t text_index = 0;
  bool stored = false;
  Phases phases;
  GlyphEmit result = EmitDone{};
};

struct LayoutGlyphEntry {
  base::Weak<TextLayout> layout;
  std::vector<std::uint8_t> classes;
  float scale = 0;
  bool spacing_mode = false;
  std::uint64_t last_frame = 0;
  std::uint64_t atlas_epoch = 0;  // the atlas epoch its stored slots were found at
  std::uint64_t serial = 0;       // which making of an entry under its key
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
  // The pen origin (x, y and the pixel offsets, bit for bit) the entry was last drawn at,
  // numbered anew each time it moves, and for each line the number it was last drawn
  // under: a line drawn again at the same origin holds its glyphs' phases already.
  std::array<std::uint32_t, 4> origin{};
  std::uint32_t origin_serial = 1;
  std::vector<std::uint32_t> drawn;
  std::vector<CachedGlyph> glyphs;
  std::uint64_t layout_cost = 0;  // what its layout's runs and their coordinates add to `cost`
  std::uint64_t coords = 0;       // the variation coordinates of its layout's runs
  std::uint64_t cost = 0;
};

namespace {

constexpr std::uint32_t unbuilt = 0xFFFFFFFFu;

std::uint64_t entry_cost(const LayoutGlyphEntry& e) {
  return 528 + e.classes.size() + 12 * e.lines.size() + 56 * e.glyphs.size() + e.layout_cost;
}

std::uint64_t block_coords(const ShapedBlock& b) {
  std::uint64_t coords = 0;
  for (const ShapedRun& r : b.runs) coords += r.font.coords.size();
  return coords;
}

// The key of a text's contrast classes, one a span: a long text has tens of thousands,
// taken eight at a time (the count tells the zero filling of the last word from classes).
std::uint64_t classes_key(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = fx_step(0xcbf29ce484222325ull, bytes.size());
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = fx_step(h, w);
  }
  std::uint64_t last = 0;
  if (i < bytes.size()) std::memcpy(&last, bytes.data() + i, bytes.size() - i);
  return fx_step(h, last);
}

bool valid_font_data(std::span<const std::uint8_t> data, std::uint32_t index) {
  return sfnt::face_offset(data, index).has_value();
}

void append_slot(TextCx& cx, const AtlasSlot& slot, const Phases& ph, std::int32_t text_index, std::uint16_t style,
                 std::vector<GlyphQuad>& glyphs) {
  cx.atlas.touch(slot);
  glyphs.push_back({static_cast<float>(ph.pixel_x + slot.left), static_cast<float>(ph.pixel_y - slot.top),
                    static_cast<float>(slot.width), static_cast<float>(slot.height), static_cast<float>(slot.x),
                    static_cast<float>(slot.page * page_side + slot.y), text_index, 0, style});
}

// The cluster of each glyph of a placed run, met in one pass. The run's
// clusters cover disjoint glyph ranges in text order, and glyph order follows
// text order forwards in a left-to-right run and backwards in a right-to-left
// one; so while the glyphs come in order, a cursor over the clusters only
// ever moves ahead, and a line costs its glyphs plus its clusters. The cluster
// under the cursor is read from the layout once, when the cursor reaches it.
class ClusterWalk {
 public:
  ClusterWalk(const TextLayout& layout, const GlyphRun& g, bool right_to_left)
      : layout_(layout),
        first_(g.cluster_start),
        end_(g.cluster_end),
        backwards_(right_to_left),
        next_(right_to_left ? g.cluster_end : g.cluster_start) {
    load();
  }

  // The cluster that holds glyph `gi`; none when no cluster does. Called with
  // rising glyph indices; the cluster stays valid until the next call.
  const Cluster* owner(std::uint32_t gi) {
    while (remaining() && passed(gi)) step();
    if (!remaining() || gi < ahead_.glyph_start) return nullptr;
    return &ahead_;
  }
  // The layout's index of the cluster `owner` last answered.
  std::uint32_t index() const { return ahead(); }

 private:
  bool remaining() const { return backwards_ ? next_ > first_ : next_ < end_; }
  std::uint32_t ahead() const { return backwards_ ? next_ - 1 : next_; }
  void step() {
    backwards_ ? --next_ : ++next_;
    load();
  }
  void load() {
    if (remaining()) ahead_ = layout_.cluster(ahead());
  }
  // Whether the cluster ahead holds no glyph at or after `gi`.
  bool passed(std::uint32_t gi) const { return ahead_.glyph_end <= ahead_.glyph_start || ahead_.glyph_end <= gi; }

  const TextLayout& layout_;
  std::uint32_t first_, end_;
  bool backwards_;
  std::uint32_t next_;
  Cluster ahead_;
};

// Calls `visit(run_index, glyph_id, x, y, text_index)` for every glyph of the line,
// after `piece(run, run_index)` for each piece of a run the line holds, with the run
// as read for it (valid until the next piece).
template <class Piece, class Visit>
void visit_line_glyphs(const TextLayout& l, const Line& line, Piece&& piece, Visit&& visit) {
  for (const GlyphRun& g : line.runs) {
    const ShapedRun r = l.run(g.run);
    piece(r, g.run);
    ClusterWalk walk(l, g, (r.level & 1) != 0);
    float pen = g.x;
    for (std::uint32_t gi = g.glyph_start; gi < g.glyph_end; ++gi) {
      const ShapedGlyph& sg = r.glyphs[gi];
      const Cluster* c = walk.owner(gi);
      const auto text_index = static_cast<std::int32_t>(c ? c->start : g.text_start);
      if (sg.id != no_glyph) visit(g.run, sg.id, pen + sg.x_offset, line.baseline + sg.y_offset, text_index);
      pen += sg.advance;
      // Justified lines widen their white space after its last glyph.
      if (line.justify_extra > 0 && c) {
        if (gi + 1 == c->glyph_end && line.justify_gap(walk.index(), c->flags)) pen += line.justify_extra;
      }
    }
  }
}

// Pens of one size and pixel offset snapped with integer steps: what the general
// formula works out in doubles is exact integer arithmetic once the pen is rounded to
// 1/256 pixel, so the phase count and the offsets' shares are found once.
class PenSnap {
 public:
  PenSnap(float ppem, float pox, float poy)
      : phases_(phase_count(ppem)),
        phase_step_(60 / phases_),
        shift_x_(static_cast<std::int64_t>(std::round(double(pox) * 4)) * 15),
        shift_y_(static_cast<std::int64_t>(std::round(double(poy) * 4))) {}

  Phases at(float x, float y) const {
    // The pen in 1/256 pixel, then in 1/phases pixel rounded down: its whole pixel
    // and the phase within it, in sixtieths of a pixel with the offset's share.
    const std::int64_t fine = nearest(256.0 * double(x));
    const std::int64_t whole = floor_div(fine, 256);
    const std::int64_t phase = floor_div(fine * phases_, 256) - whole * phases_;
    const std::int64_t t = whole * 60 + phase_step_ * phase + shift_x_;
    const std::int64_t px = floor_div(t, 60);
    const std::int64_t ty = nearest(double(y)) * 4 + shift_y_;
    const std::int64_t py = floor_div(ty, 4);
    return {.pixel_x = static_cast<std::int32_t>(px),
            .pixel_y = static_cast<std::int32_t>(py),
            .offset_x = static_cast<std::uint8_t>(t - 60 * px),
            .offset_y = static_cast<std::uint8_t>(ty - 4 * py)};
  }

 private:
  // std::round of a float's value (times a power of two): the half added is exact for
  // every such value, so truncating the sum rounds halves away from zero.
  static std::int64_t nearest(double v) { return static_cast<std::int64_t>(v + std::copysign(0.5, v)); }
  static std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

  std::int64_t phases_, phase_step_, shift_x_, shift_y_;
};

// What every glyph of one run shares when it is emitted: its font, size, darkening and snap.
struct RunEmit {
  const RunFont& font;
  float ppem;
  double dark;
  PenSnap snap;
};

RunEmit run_emit(const TextCx& cx, const RunFont& font, float scale) {
  const float ppem = font.size * scale;
  return {.font = font,
          .ppem = ppem,
          .dark = cx.darken ? darkening(cx.contrast_classes, font.style, ppem) : 0.0,
          .snap = PenSnap(ppem, cx.pixel_offset_x, cx.pixel_offset_y)};
}

}  // namespace

struct LayoutGlyphCache {
  // The variation coordinates of one shaped block, by the block's place in the layout
  // last costed. The weak hold keeps the block's record from being reused or changed in
  // place, so a segment holding the same block at that place holds these coordinates.
  struct BlockCoords {
    base::Weak<ShapedBlock> hold;
    const ShapedBlock* block = nullptr;
    std::uint64_t coords = 0;
  };
  std::unordered_map<std::uint64_t, LayoutGlyphEntry> entries;
  std::uint64_t cost = 0;
  std::uint64_t serials = 0;
  std::uint64_t erasures = 0;  // trims that erased entries: the places of others may have moved
  std::vector<BlockCoords> block_coords;
  // The layouts built from an edited text's earlier layout, by address, with where their
  // pieces came from; each observed, dropped once its layout is gone.
  struct EditOrigin {
    base::Weak<TextLayout> layout, before;
    std::uint32_t first = 0, rebuilt_end = 0, after = 0;
  };
  std::unordered_map<const TextLayout*, EditOrigin> origins;
  std::uint64_t carried_lines = 0;
};

namespace {

// What a layout's runs and their coordinates add to an entry's cost. A layout made from
// another (an edited text) shares most of its blocks: their counts are taken over.
std::uint64_t layout_coords(LayoutGlyphCache& cache, const TextLayout& l) {
  const std::vector<Segment>& segments = l.segments();
  if (cache.block_coords.size() < segments.size()) cache.block_coords.resize(segments.size());
  std::uint64_t coords = 0;
  // Read in the blocks: the count is the same in any numbering.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!s.shaped) continue;
    LayoutGlyphCache::BlockCoords& known = cache.block_coords[i];
    if (known.block != s.shaped.get()) {
      known = {.hold = base::Weak<ShapedBlock>(s.shaped), .block = s.shaped.get(), .coords = block_coords(*s.shaped)};
    }
    coords += known.coords;
  }
  return coords;
}

std::uint64_t layout_cost(const TextLayout& l, std::uint64_t coords) { return 64 * l.run_count() + 2 * coords; }

// The entry key of a layout drawn with these contrast classes and raster switches.
std::uint64_t entry_key(const TextLayout* layout, std::uint64_t classes_hash, std::uint32_t raster_flags) {
  return fx_step(fx_step(fx_step(0, reinterpret_cast<std::uintptr_t>(layout)), classes_hash), raster_flags);
}

// The coordinates of a layout built from an edited text's earlier layout, from those of
// the earlier layout's entry: the pieces the edit kept hold the same blocks, so only the
// rebuilt ones are read. None without such an entry.
std::optional<std::uint64_t> edited_coords(const TextCx& cx, const LayoutGlyphCache& cache, const LayoutGlyphEntry& e,
                                           const base::Rc<TextLayout>& layout, std::uint64_t classes_hash) {
  const auto origin = cache.origins.find(layout.get());
  if (origin == cache.origins.end() || !origin->second.layout.lock().same_record(layout)) return std::nullopt;
  const LayoutGlyphCache::EditOrigin& from = origin->second;
  const base::Rc<TextLayout> before = from.before.lock();
  if (!before) return std::nullopt;
  const auto it = cache.entries.find(entry_key(before.get(), classes_hash, cx.raster_flags()));
  if (it == cache.entries.end() || &it->second == &e || !it->second.layout.lock().same_record(before)) {
    return std::nullopt;
  }
  const std::vector<Segment>& segments = layout->segments();
  const std::vector<Segment>& earlier = before->segments();
  if (from.first > from.rebuilt_end || from.rebuilt_end > segments.size() || from.first > from.after ||
      from.after > earlier.size() || segments.size() - from.rebuilt_end != earlier.size() - from.after) {
    return std::nullopt;
  }
  std::uint64_t gone = 0, added = 0;
  for (std::size_t i = from.first; i < from.after; ++i) {
    if (earlier[i].shaped) gone += block_coords(*earlier[i].shaped);
  }
  for (std::size_t i = from.first; i < from.rebuilt_end; ++i) {
    if (segments[i].shaped) added += block_coords(*segments[i].shaped);
  }
  if (gone > it->second.coords) return std::nullopt;
  return it->second.coords - gone + added;
}

// The segment that holds line `li` (segments without lines share their first line with
// the one after them).
std::size_t segment_of_line(const std::vector<Segment>& segments, std::size_t li) {
  const auto it = std::upper_bound(segments.begin(), segments.end(), li,
                                   [](std::size_t v, const Segment& s) { return v < s.line; });
  std::size_t s = static_cast<std::size_t>(it - segments.begin()) - 1;
  while (s > 0 && (!segments[s].lines || segments[s].lines->lines.empty())) --s;
  return s;
}

// Whether two segments place the same shaped block and lines at the same height with the
// same brushes: their lines' glyphs are the same but for the numbers of their bytes and runs.
bool same_lines(const Segment& a, const Segment& b) {
  return a.shaped && a.lines && a.shaped.same_record(b.shaped) && a.lines.same_record(b.lines) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) && a.brush_base == b.brush_base;
}

// A new entry of a layout built from an edited text's earlier layout takes over, for the
// lines [first, end) of the pieces the edit kept, the glyphs the earlier layout's entry
// holds, renumbered to the new place of their bytes and runs. Only an entry drawn at the
// same scale, spacing, classes and atlas epoch serves; a line the earlier entry never
// built, or whose segment moved in height, is built as usual.
void carry_lines(TextCx& cx, LayoutGlyphCache& cache, LayoutGlyphEntry& e, const base::Rc<TextLayout>& layout,
                 std::uint64_t classes_hash, std::size_t first, std::size_t end,
                 const std::array<std::uint32_t, 4>& pens) {
  if (first >= end) return;
  const auto origin = cache.origins.find(layout.get());
  if (origin == cache.origins.end() || !origin->second.layout.lock().same_record(layout)) return;
  const LayoutGlyphCache::EditOrigin& from = origin->second;
  const base::Rc<TextLayout> before = from.before.lock();
  if (!before) return;
  const TextLayout& l = *layout;
  const auto it = cache.entries.find(entry_key(before.get(), classes_hash, cx.raster_flags()));
  if (it == cache.entries.end() || &it->second == &e) return;
  const LayoutGlyphEntry& old = it->second;
  if (!old.layout.lock().same_record(before) || old.scale != e.scale || old.spacing_mode != e.spacing_mode ||
      old.atlas_epoch != e.atlas_epoch || old.classes != e.classes) {
    return;
  }
  const std::vector<Segment>& segments = l.segments();
  const std::vector<Segment>& earlier = before->segments();
  // A line the earlier entry last drew at this origin stands at the same pens here.
  const bool same_origin = old.origin == pens;
  e.origin = pens;
  for (std::size_t li = first; li < end; ++li) {
    const std::size_t s = segment_of_line(segments, li);
    std::size_t os = s;
    if (s >= from.rebuilt_end) {
      os = s - from.rebuilt_end + from.after;
    } else if (s >= from.first) {
      continue;  // a rebuilt piece
    }
    if (os >= earlier.size()) continue;
    const Segment& a = segments[s];
    const Segment& b = earlier[os];
    if (!same_lines(a, b)) continue;
    const std::size_t ol = b.line + (li - a.line);
    if (ol >= old.lines.size() || old.lines[ol].first == unbuilt) continue;
    const std::uint32_t run_shift = a.at.run - b.at.run;
    const std::int32_t text_shift = static_cast<std::int32_t>(a.at.text) - static_cast<std::int32_t>(b.at.text);
    const auto start = static_cast<std::uint32_t>(e.glyphs.size());
    for (std::uint32_t gi = old.lines[ol].first; gi < old.lines[ol].second; ++gi) {
      CachedGlyph g = old.glyphs[gi];
      g.run += run_shift;
      g.text_index += text_shift;
      e.glyphs.push_back(g);
    }
    e.lines[li] = {start, static_cast<std::uint32_t>(e.glyphs.size())};
    if (same_origin && old.drawn[ol] == old.origin_serial) e.drawn[li] = e.origin_serial;
    ++cache.carried_lines;
  }
}

}  // namespace

PaintState::PaintState() : layout_glyphs(std::make_unique<LayoutGlyphCache>()) {}
PaintState::~PaintState() = default;

std::size_t ColorGlyphKeyHash::operator()(const ColorGlyphKey& k) const {
  std::uint64_t h = 0;
  for (std::uint64_t f : {k.font_key, std::uint64_t(k.font_index), std::uint64_t(k.glyph_id),
                          std::uint64_t(k.ppem_bits), k.instance_key, std::uint64_t(0)}) {
    h = fx_step(h, f);
  }
  return h;
}

int phase_count(float ppem) {
  if (ppem <= 0) return 5;
  return std::min(static_cast<int>(std::floor(33.333332f / ppem)) + 1, 5);
}

Phases snap_position(float x, float y, float ppem, float pox, float poy) { return PenSnap(ppem, pox, poy).at(x, y); }

namespace {

// One glyph of a run at pen (x, y), snapped to `ph`.
GlyphEmit emit_snapped(TextCx& cx, const RunEmit& run, std::uint32_t glyph_id, const Phases& ph, float x, float y,
                       std::int32_t text_index, std::vector<GlyphQuad>& glyphs) {
  const RunFont& font = run.font;
  const float ppem = run.ppem;
  const double dark = run.dark;
  GlyphKey key{font.blob.key,     font.index,  glyph_id,    std::bit_cast<std::uint32_t>(ppem),
               font.instance_key, ph.offset_x, ph.offset_y, std::bit_cast<std::uint32_t>(static_cast<float>(dark)),
               cx.raster_flags(), font.oblique};
  if (!cx.atlas.glyph_slots.empty()) {
    if (auto it = cx.atlas.glyph_slots.find(key); it != cx.atlas.glyph_slots.end()) {
      if (std::holds_alternative<NoImage>(it->second)) return EmitBlank{ph.offset_x, ph.offset_y};
      const AtlasSlot slot = std::get<AtlasSlot>(it->second);
      append_slot(cx, slot, ph, text_index, font.style, glyphs);
      return EmitSlot{slot, ph.offset_x, ph.offset_y};
    }
  }
  PaintState& ps = *cx.paint;
  ColorGlyphKey ck{font.blob.key, font.index, glyph_id, std::bit_cast<std::uint32_t>(ppem), font.instance_key};
  auto color_quad = [&](ColorGlyphEntry& e) {
    e.used = true;
    // Colour glyphs are placed through the image store in every frame they are drawn.
    if (ps.recording) ps.recording->reusable = false;
    glyphs.push_back({cx.pixel_offset_x + std::round(x) + static_cast<float>(e.left),
                      cx.pixel_offset_y + std::round(y) - static_cast<float>(e.top), static_cast<float>(e.width),
                      static_cast<float>(e.height), 0, 0, text_index, e.image, font.style});
  };
  if (auto it = ps.color_glyphs.find(ck); it != ps.color_glyphs.end()) {
    color_quad(it->second);
    return EmitDone{};
  }
  if (!valid_font_data(font.blob.span(), font.index)) return EmitDone{};
  if (font.face && font.face->has_color()) {
    if (auto img = glyph_cache::render_color(ps.scaler, font.blob, font.index, glyph_id, ppem > 0 ? ppem : 0)) {
      if (img->rgba.size() == std::size_t(img->width) * img->height * 4) {
        ps.color_bytes += img->rgba.size();
        ColorGlyphEntry e{static_cast<std::uint32_t>(ps.color_images.size() + 1),
                          img->left,
                          img->top,
                          img->width,
                          img->height,
                          false};
        ps.color_images.push_back(std::move(*img));
        color_quad(ps.color_glyphs[ck] = e);
        return EmitDone{};
      }
    }
  }
  glyph_cache::GlyphRequest req{font.blob,
                                font.index,
                                {font.coords.begin(), font.coords.end()},
                                font.instance_key,
                                dark,
                                ppem > 0 ? ppem : 0,
                                ph.offset_x / 60.0f,
                                ph.offset_y * 0.25f,
                                static_cast<std::uint16_t>(glyph_id),
                                font.oblique};
  auto result = glyph_cache::rasterize({cx.darken, cx.reemit_curves, cx.hint}, ps.scaler, cx.atlas, req);
  if (std::holds_alternative<glyph_cache::Empty>(result)) {
    cx.atlas.glyph_slots[key] = NoImage{};
    return EmitBlank{ph.offset_x, ph.offset_y};
  }
  if (const auto* slot = std::get_if<AtlasSlot>(&result)) {
    cx.atlas.glyph_slots[key] = *slot;
    append_slot(cx, *slot, ph, text_index, font.style, glyphs);
    return EmitSlot{*slot, ph.offset_x, ph.offset_y};
  }
  return EmitDone{};
}

}  // namespace

GlyphEmit emit_glyph(TextCx& cx, const RunFont& font, std::uint32_t glyph_id, float scale, float x, float y,
                     std::int32_t text_index, std::vector<GlyphQuad>& glyphs) {
  const RunEmit run = run_emit(cx, font, scale);
  return emit_snapped(cx, run, glyph_id, run.snap.at(x, y), x, y, text_index, glyphs);
}

void draw_layout_glyphs_uncached(TextCx& cx, const TextLayout& l, float ox, float oy, std::vector<GlyphQuad>& glyphs,
                                 float scale, float top, float bottom) {
  const auto [first, end] = visible_lines(l, top, bottom);
  std::optional<RunEmit> emit;
  const auto piece = [&](const ShapedRun& r, std::uint32_t) { emit.emplace(run_emit(cx, r.font, scale)); };
  const auto visit = [&](std::uint32_t, std::uint32_t id, float x, float y, std::int32_t ti) {
    emit_snapped(cx, *emit, id, emit->snap.at(ox + x, oy + y), ox + x, oy + y, ti, glyphs);
  };
  for (std::size_t li = first; li < end; ++li) visit_line_glyphs(l, l.line(li), piece, visit);
}

void draw_layout_glyphs(TextCx& cx, const base::Rc<TextLayout>& layout, float ox, float oy,
                        std::vector<GlyphQuad>& glyphs, float scale, float top, float bottom, bool spacing_mode) {
  const TextLayout& l = *layout;
  LayoutGlyphCache& cache = *cx.paint->layout_glyphs;
  const std::uint64_t classes_hash = classes_key(cx.contrast_classes);
  const std::uint64_t key = entry_key(layout.get(), classes_hash, cx.raster_flags());
  auto [it, inserted] = cache.entries.try_emplace(key);
  LayoutGlyphEntry& e = it->second;
  if (!inserted && !e.layout.lock().same_record(layout)) {
    // A new layout at a released layout's address.
    cache.cost -= e.cost;
    e = LayoutGlyphEntry{};
    inserted = true;
  }
  bool same = !inserted && e.scale == scale && e.spacing_mode == spacing_mode && e.classes == cx.contrast_classes;
  if (!inserted && !same && cx.paint_frame - e.last_frame <= 1) {
    if (cx.paint->recording) cx.paint->recording->reusable = false;
    draw_layout_glyphs_uncached(cx, l, ox, oy, glyphs, scale, top, bottom);
    return;
  }
  const auto [first, end] = visible_lines(l, top, bottom);
  // The pen origin of this draw, bit for bit.
  const std::array<std::uint32_t, 4> pens{std::bit_cast<std::uint32_t>(ox), std::bit_cast<std::uint32_t>(oy),
                                          std::bit_cast<std::uint32_t>(cx.pixel_offset_x),
                                          std::bit_cast<std::uint32_t>(cx.pixel_offset_y)};
  if (inserted || !same || e.glyphs.size() > 37449) {
    cache.cost -= std::min(cache.cost, e.cost);
    e = LayoutGlyphEntry{};
    e.layout = base::Weak<TextLayout>(layout);
    e.classes = cx.contrast_classes;
    e.scale = scale;
    e.spacing_mode = spacing_mode;
    e.lines.assign(l.line_count(), {unbuilt, unbuilt});
    e.drawn.assign(l.line_count(), 0);
    e.atlas_epoch = cx.atlas.epoch();
    e.serial = ++cache.serials;
    const std::optional<std::uint64_t> edited = edited_coords(cx, cache, e, layout, classes_hash);
    e.coords = edited ? *edited : layout_coords(cache, l);
    e.layout_cost = layout_cost(l, e.coords);
    carry_lines(cx, cache, e, layout, classes_hash, first, end, pens);
  }
  if (e.origin != pens) {
    e.origin = pens;
    ++e.origin_serial;
  }
  e.last_frame = cx.paint_frame;
  // A page reset, or an atlas made anew, may have taken the stored slots' masks.
  if (e.atlas_epoch != cx.atlas.epoch()) {
    for (auto& g : e.glyphs) g.stored = false;
    e.atlas_epoch = cx.atlas.epoch();
  }
  for (std::size_t li = first; li < end; ++li) {
    if (e.lines[li].first == unbuilt) {
      auto start = static_cast<std::uint32_t>(e.glyphs.size());
      visit_line_glyphs(
          l, l.line(li), [](const ShapedRun&, std::uint32_t) {},
          [&](std::uint32_t run, std::uint32_t id, float x, float y, std::int32_t ti) {
            e.glyphs.push_back({id, x, y, run, ti, false, {}, EmitDone{}});
          });
      e.lines[li] = {start, static_cast<std::uint32_t>(e.glyphs.size())};
    }
    // A line's glyphs come a run at a time: each run is read, and what its glyphs share
    // worked out, once.
    // A line drawn again at the origin it was last drawn at: its stored glyphs' phases,
    // pixels included, are those the snap would find again.
    const bool again = e.drawn[li] == e.origin_serial;
    e.drawn[li] = e.origin_serial;
    std::optional<ShapedRun> run;
    std::optional<RunEmit> emit;
    std::uint32_t run_index = 0;
    for (std::uint32_t gi = e.lines[li].first; gi < e.lines[li].second; ++gi) {
      CachedGlyph& g = e.glyphs[gi];
      if (!run || run_index != g.run) {
        emit.reset();
        run = l.run(g.run);
        run_index = g.run;
        emit.emplace(run_emit(cx, run->font, scale));
      }
      const RunFont& font = run->font;
      if (again && g.stored) {
        if (const auto* s = std::get_if<EmitSlot>(&g.result)) {
          append_slot(cx, s->slot, g.phases, g.text_index, font.style, glyphs);
          continue;
        }
        if (std::holds_alternative<EmitBlank>(g.result)) continue;
      }
      const Phases ph = emit->snap.at(ox + g.x, oy + g.y);
      if (g.stored && g.phases.offset_x == ph.offset_x && g.phases.offset_y == ph.offset_y) {
        g.phases = ph;
        if (const auto* s = std::get_if<EmitSlot>(&g.result)) {
          append_slot(cx, s->slot, ph, g.text_index, font.style, glyphs);
          continue;
        }
        if (std::holds_alternative<EmitBlank>(g.result)) continue;
      }
      GlyphEmit r = emit_snapped(cx, *emit, g.id, ph, ox + g.x, oy + g.y, g.text_index, glyphs);
      g.stored = !std::holds_alternative<EmitDone>(r);
      g.phases = ph;
      g.result = r;
    }
  }
  const std::uint64_t cost = entry_cost(e);
  cache.cost = cache.cost - std::min(cache.cost, e.cost) + cost;
  e.cost = cost;
  if (TextUse* use = cx.paint->recording) {
    if (use->layout_count == use->layouts.size()) {
      use->reusable = false;
    } else {
      use->layouts[use->layout_count++] = {.key = key, .serial = e.serial, .entry = &e};
    }
  }
}

float contrast_exponent(bool adaptive, const Color& c) {
  if (!adaptive || !(c.a > 0)) return 1.0f;
  float lum = std::clamp((0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / c.a, 0.0f, 1.0f);
  return 1.12f - 0.67f * lum;
}

GlyphInstancer::GlyphInstancer(const TextCx& cx, ImageStore* images, const draw::Vec4& clip,
                               const std::array<float, 4>& fades, const draw::Vec4& fade_origin)
    : cx_(cx), images_(images), clip_(clip), fade_(draw::pack_clip_fade(fades, fade_origin, clip)) {}

std::optional<draw::Instance> GlyphInstancer::operator()(const GlyphQuad& q, const Color& color) {
  draw::Instance in;
  in.rect = {q.x, q.y, q.width, q.height};
  in.clip = clip_;
  in.fade = fade_;
  if (q.image == 0) {
    auto vt = static_cast<std::uint32_t>(q.v);
    std::uint32_t page = vt / page_side;
    float v_in_page = q.v - static_cast<float>(page * page_side);
    const auto bits = std::bit_cast<std::array<std::uint32_t, 4>>(color);
    if (!known_ || bits != colour_bits_) {
      exponent_ = contrast_exponent(cx_.adaptive_contrast, color);
      colour_bits_ = bits;
      known_ = true;
    }
    in.fill = {color.r, color.g, color.b, color.a};
    in.params = {0, 2, static_cast<float>(page), exponent_};
    in.uv = {q.u, v_in_page, 0, 0};
    return in;
  }
  if (!images_ || q.image > cx_.paint->color_images.size()) return std::nullopt;
  auto placed = images_->place(cx_.paint->color_images[q.image - 1], q.width, q.height);
  if (!placed) return std::nullopt;
  in.fill = {0, 0, 0, color.a};
  in.params = {placed->layer, 7, placed->premultiplied ? 1.0f : 0.0f, 1.0f};
  in.uv = placed->rect;
  return in;
}

std::optional<draw::Instance> glyph_instance(const GlyphQuad& q, const TextCx& cx, ImageStore* images,
                                             const Color& color, const draw::Vec4& clip,
                                             const std::array<float, 4>& fades, const draw::Vec4& fade_origin) {
  draw::Instance in;
  in.rect = {q.x, q.y, q.width, q.height};
  in.clip = clip;
  in.fade = draw::pack_clip_fade(fades, fade_origin, clip);
  if (q.image == 0) {
    auto vt = static_cast<std::uint32_t>(q.v);
    std::uint32_t page = vt / page_side;
    float v_in_page = q.v - static_cast<float>(page * page_side);
    in.fill = {color.r, color.g, color.b, color.a};
    in.params = {0, 2, static_cast<float>(page), contrast_exponent(cx.adaptive_contrast, color)};
    in.uv = {q.u, v_in_page, 0, 0};
    return in;
  }
  if (!images || q.image > cx.paint->color_images.size()) return std::nullopt;
  auto placed = images->place(cx.paint->color_images[q.image - 1], q.width, q.height);
  if (!placed) return std::nullopt;
  in.fill = {0, 0, 0, color.a};
  in.params = {placed->layer, 7, placed->premultiplied ? 1.0f : 0.0f, 1.0f};
  in.uv = placed->rect;
  return in;
}

namespace {

// Each span's contrast class and luminance level after the base's, at [0]: `classes` and
// `levels` hold one more than the spans. With `kSizes`, also the largest size a span sets.
template <bool kSizes>
std::optional<float> write_run_colors(const Color& base, std::span<const TextSpan> spans, std::uint8_t* classes,
                                      std::uint8_t* levels) {
  const std::uint8_t bc = contrast_class(base), bl = luminance_level(base);
  classes[0] = bc;
  levels[0] = bl;
  // A long text's spans mostly repeat a few colours: each is converted once in a row.
  std::optional<Color> last;
  std::uint8_t lc = bc, ll = bl;
  float tallest = -std::numeric_limits<float>::infinity();
  bool sized = false;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TextSpan& span = spans[i];
    const std::optional<Color>& colour = span.color;
    if (colour && !(last && *last == *colour)) {
      last = *colour;
      lc = contrast_class(*colour);
      ll = luminance_level(*colour);
    }
    classes[i + 1] = colour ? lc : bc;
    levels[i + 1] = colour ? ll : bl;
    if constexpr (kSizes) {
      if (span.size) {
        tallest = std::max(tallest, *span.size);
        sized = true;
      }
    }
  }
  return sized ? std::optional(tallest) : std::nullopt;
}

}  // namespace

void set_run_colors(TextCx& cx, const Color& base, std::span<const TextSpan> spans) {
  // Sized once and written in place: a long text has tens of thousands of spans.
  cx.contrast_classes.resize(spans.size() + 1);
  cx.luminance_levels.resize(spans.size() + 1);
  write_run_colors<false>(base, spans, cx.contrast_classes.data(), cx.luminance_levels.data());
}

std::optional<float> keep_run_colors(const Color& base, std::span<const TextSpan> spans, RunColours& kept,
                                     std::uint64_t serial) {
  kept.classes.resize(spans.size() + 1);
  kept.levels.resize(spans.size() + 1);
  const std::optional<float> tallest = write_run_colors<true>(base, spans, kept.classes.data(), kept.levels.data());
  kept.serial = serial;
  kept.base_bits = std::bit_cast<std::array<std::uint32_t, 4>>(base);
  return tallest;
}

void set_run_colors(TextCx& cx, const Color& base, std::span<const TextSpan> spans, RunColours& kept,
                    std::uint64_t serial) {
  const auto bits = std::bit_cast<std::array<std::uint32_t, 4>>(base);
  if (kept.serial == serial && kept.base_bits == bits && kept.classes.size() == spans.size() + 1) {
    cx.contrast_classes.assign(kept.classes.begin(), kept.classes.end());
    cx.luminance_levels.assign(kept.levels.begin(), kept.levels.end());
    return;
  }
  set_run_colors(cx, base, spans);
  kept.serial = serial;
  kept.base_bits = bits;
  kept.classes.assign(cx.contrast_classes.begin(), cx.contrast_classes.end());
  kept.levels.assign(cx.luminance_levels.begin(), cx.luminance_levels.end());
}

void begin_paint(TextCx& cx, std::uint64_t frame, std::uint32_t retained_pages) {
  (void)frame;
  atlas::trim(cx.atlas, retained_pages);
  ++cx.paint_frame;
  PaintState& ps = *cx.paint;
  LayoutGlyphCache& cache = *ps.layout_glyphs;
  std::size_t before = cache.entries.size();
  std::erase_if(cache.entries, [](const auto& kv) { return !kv.second.layout.lock(); });
  std::erase_if(cache.origins, [](const auto& kv) { return !kv.second.layout.lock(); });
  if (cache.entries.size() != before) {
    ++cache.erasures;
    cache.cost = 0;
    for (const auto& [k, e] : cache.entries) cache.cost += e.cost;
  }
  std::uint64_t cost = cache.entries.size() > 4096 ? UINT64_MAX : cache.cost;
  if (cache.entries.size() > 4096 || cost > 8388608) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> order;  // (last frame, key)
    for (const auto& [k, e] : cache.entries) order.emplace_back(e.last_frame, k);
    std::sort(order.begin(), order.end());
    for (const auto& [frame_used, k] : order) {
      if (cache.cost <= 6291456 && cache.entries.size() <= 3072) break;
      auto it = cache.entries.find(k);
      cache.cost -= std::min(cache.cost, it->second.cost);
      cache.entries.erase(it);
      ++cache.erasures;
    }
  }
  if (ps.color_bytes > 16777216) {
    std::vector<glyph_cache::ColorImage> kept;
    std::erase_if(ps.color_glyphs, [](const auto& kv) { return !kv.second.used; });
    ps.color_bytes = 0;
    for (auto& [k, e] : ps.color_glyphs) {
      kept.push_back(std::move(ps.color_images[e.image - 1]));
      e.image = static_cast<std::uint32_t>(kept.size());
      ps.color_bytes += std::uint64_t(kept.back().width) * kept.back().height * 4;
    }
    ps.color_images = std::move(kept);
  }
  for (auto& [k, e] : ps.color_glyphs) e.used = false;
  ps.color_icons.frame_step();
}

void note_edited_layout(TextCx& cx, const base::Rc<TextLayout>& layout, const ParaReuse::EditedPieces& kept) {
  LayoutGlyphCache& cache = *cx.paint->layout_glyphs;
  // Texts laid out and never painted leave records of gone layouts: they go before more come.
  if (cache.origins.size() >= 64) std::erase_if(cache.origins, [](const auto& kv) { return !kv.second.layout.lock(); });
  if (cache.origins.size() >= 64) cache.origins.clear();
  cache.origins[layout.get()] = {.layout = base::Weak<TextLayout>(layout),
                                 .before = base::Weak<TextLayout>(kept.before),
                                 .first = kept.first,
                                 .rebuilt_end = kept.rebuilt_end,
                                 .after = kept.after};
}

std::uint64_t layout_glyph_lines_carried(const TextCx& cx) { return cx.paint->layout_glyphs->carried_lines; }

std::size_t layout_glyph_cache_size(const TextCx& cx) { return cx.paint->layout_glyphs->entries.size(); }

std::uint64_t layout_glyph_cache_cost(const TextCx& cx) { return cx.paint->layout_glyphs->cost; }

namespace {

std::uint32_t settings_of(const TextCx& cx) {
  return std::uint32_t{cx.raster_flags()} | (cx.adaptive_contrast ? 8u : 0u) | std::uint32_t{cx.render_mode} << 8;
}

}  // namespace

void begin_use(TextCx& cx, TextUse& use) {
  use = TextUse{.settings = settings_of(cx), .font_generation = cx.font_generation};
  cx.paint->recording = &use;
  cx.atlas.recording = &use.atlas;
}

void end_use(TextCx& cx) {
  TextUse* use = std::exchange(cx.paint->recording, nullptr);
  cx.atlas.recording = nullptr;
  if (!use) return;
  // Read at the end: a page reset while it painted held none of the slots it drew from.
  use->atlas_epoch = cx.atlas.epoch();
  use->layout_erasures = cx.paint->layout_glyphs->erasures;
  if (use->settings != settings_of(cx) || use->font_generation != cx.font_generation) use->reusable = false;
}

bool use_again(TextCx& cx, TextUse& use) {
  if (!use.reusable || use.atlas_epoch != cx.atlas.epoch() || use.settings != settings_of(cx) ||
      use.font_generation != cx.font_generation || (use.atlas.pages >> cx.atlas.page_count()) != 0) {
    return false;
  }
  LayoutGlyphCache& cache = *cx.paint->layout_glyphs;
  const std::span<TextUse::LayoutEntry> entries(use.layouts.data(), use.layout_count);
  if (use.layout_erasures != cache.erasures) {
    // Entries were erased since: the held places are found again by key.
    for (TextUse::LayoutEntry& held : entries) {
      const auto it = cache.entries.find(held.key);
      if (it == cache.entries.end()) return false;
      held.entry = &it->second;
    }
    use.layout_erasures = cache.erasures;
  }
  for (const TextUse::LayoutEntry& held : entries) {
    if (static_cast<const LayoutGlyphEntry*>(held.entry)->serial != held.serial) return false;
  }
  for (const TextUse::LayoutEntry& held : entries)
    static_cast<LayoutGlyphEntry*>(held.entry)->last_frame = cx.paint_frame;
  cx.atlas.touch_again(use.atlas);
  return true;
}

}  // namespace kelp::text
