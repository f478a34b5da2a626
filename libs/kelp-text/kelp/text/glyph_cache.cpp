/*
 * Turns a glyph of a font into pixels: a coverage mask placed in the atlas, or a colour image. For
 * a mask, FreeType only supplies the outline in font units; the code then slants, scales, darkens
 * and snaps it, applies the vertical offset and fills it, in that order. Colour glyphs are
 * rendered by FreeType itself and resampled here. Both ways go through ScalerContext::face, which
 * hands out one cached FT_Face per font and index and sets its size and variation coordinates anew
 * on every call. A later call therefore changes the state of a face obtained earlier, and whoever
 * still needs the old coordinates must ask again.
 */
#include "kelp/text/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelp/text/hash.h"
#include "kelp/text/raster.h"
#include "kelp/text/sfnt.h"
#include "kelp/text/style.h"

namespace kelp::text::glyph_cache {
namespace {

using outline::Command;
using outline::Path;
using outline::Point;
using outline::Verb;

FT_Face as_face(void* f) { return static_cast<FT_Face>(f); }

// Collects the outline through FreeType's callbacks, whose user pointer is this object.
// Coordinates arrive in 26.6 fixed point, so 46400 becomes 725; with the face sized at one pixel
// per font unit, that is 725 units. A nonzero return would stop the walk.
struct Decompose {
  Path path;
  static int move(const FT_Vector* to, void* u) {
    static_cast<Decompose*>(u)->path.push_back({Verb::move, {Point{to->x / 64.0, to->y / 64.0}}});
    return 0;
  }
  static int line(const FT_Vector* to, void* u) {
    static_cast<Decompose*>(u)->path.push_back({Verb::line, {Point{to->x / 64.0, to->y / 64.0}}});
    return 0;
  }
  static int conic(const FT_Vector* c, const FT_Vector* to, void* u) {
    static_cast<Decompose*>(u)->path.push_back(
        {Verb::quad, {Point{c->x / 64.0, c->y / 64.0}, Point{to->x / 64.0, to->y / 64.0}}});
    return 0;
  }
  static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    static_cast<Decompose*>(u)->path.push_back({Verb::cubic,
                                                {Point{c1->x / 64.0, c1->y / 64.0}, Point{c2->x / 64.0, c2->y / 64.0},
                                                 Point{to->x / 64.0, to->y / 64.0}}});
    return 0;
  }
};

// Contours closed explicitly, so later steps see where each one ends.
Path close_contours(const Path& in) {
  Path out;
  // True while the last copied command has left a contour unfinished. FreeType reports no end of
  // contour, so a following move or the end of the path supplies the close, and a contour that
  // already has one does not get a second.
  bool open = false;
  for (const Command& c : in) {
    if (c.verb == Verb::move && open) out.push_back({Verb::close, {}});
    out.push_back(c);
    open = c.verb != Verb::close;
  }
  if (open && !out.empty()) out.push_back({Verb::close, {}});
  return out;
}

Point end_point(const Command& c) {
  switch (c.verb) {
    case Verb::quad: return c.p[1];
    case Verb::cubic: return c.p[2];
    default: return c.p[0];
  }
}

// Rounds to single precision while keeping the double type.
double f32(double v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace

ScalerContext::ScalerContext() {
  FT_Library lib = nullptr;
  // If FreeType fails to start, library_ stays null and every later call to face returns null.
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

ScalerContext::~ScalerContext() {
  // Faces go before the library, since FT_Done_FreeType releases the faces it still owns and their
  // handles would then dangle.
  for (auto& [k, f] : faces_) FT_Done_Face(as_face(f));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void* ScalerContext::face(const FontBlob& font, std::uint32_t index, std::span<const std::int16_t> coords) {
  if (!library_ || !sfnt::face_offset(font.span(), index)) return nullptr;
  // Coordinates are not part of the key: all instances of a variable font share one FT_Face, which
  // is why they are set again below.
  std::uint64_t key = fx_step(font.key, index);
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    FT_Face f = nullptr;
    // FreeType reads from these bytes for as long as the face lives and takes no copy, so they
    // must stay in place until the context is destroyed.
    if (FT_New_Memory_Face(static_cast<FT_Library>(library_), font.data, static_cast<FT_Long>(font.size),
                           static_cast<FT_Long>(index), &f) != 0) {
      return nullptr;
    }
    if (!FT_IS_SCALABLE(f) && !FT_HAS_COLOR(f)) {
      FT_Done_Face(f);
      return nullptr;
    }
    it = faces_.emplace(key, f).first;
  }
  FT_Face f = as_face(it->second);
  // At a size of units_per_EM pixels one pixel equals one font unit, so outlines come out in
  // design units. It is set on each call because render_color leaves another size behind.
  if (FT_IS_SCALABLE(f)) FT_Set_Pixel_Sizes(f, f->units_per_EM, f->units_per_EM);
  if (FT_HAS_MULTIPLE_MASTERS(f)) {
    std::vector<FT_Fixed> fixed;
    // From 2.14 to 16.16 fixed point: 1.0 is 16384 in the first and 65536 in the second.
    for (std::int16_t c : coords) fixed.push_back(static_cast<FT_Fixed>(c) * 4);
    // Passing no coordinates resets all axes to their defaults, which clears what an earlier
    // request set on the shared face.
    FT_Set_Var_Blend_Coordinates(f, static_cast<FT_UInt>(fixed.size()), fixed.empty() ? nullptr : fixed.data());
  }
  return f;
}

std::optional<Path> read_outline(ScalerContext& scaler, const FontBlob& font, std::uint32_t index,
                                 std::span<const std::int16_t> coords, std::uint32_t glyph) {
  FT_Face f = as_face(scaler.face(font, index, coords));
  if (!f || !FT_IS_SCALABLE(f)) return std::nullopt;
  // Hinting would move points off their design positions, and an embedded bitmap would come back
  // in place of the outline.
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_points == 0) return std::nullopt;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Decompose::move;
  funcs.line_to = &Decompose::line;
  funcs.conic_to = &Decompose::conic;
  funcs.cubic_to = &Decompose::cubic;
  Decompose d;
  if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &d) != 0) return std::nullopt;
  return close_contours(d.path);
}

// Measures at the default coordinates and leaves the shared face set to them.
std::optional<double> char_top(ScalerContext& scaler, const FontBlob& font, std::uint32_t index, char32_t code) {
  FT_Face f = as_face(scaler.face(font, index, {}));
  if (!f) return std::nullopt;
  FT_UInt g = FT_Get_Char_Index(f, code);
  if (g == 0) {
    for (int i = 0; i < f->num_charmaps; ++i) {
      if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
        // The face is shared, so its character map is put back after the symbol lookup. In a
        // symbol map 'o' (0x6F) is looked up as 0xF06F.
        FT_CharMap saved = f->charmap;
        FT_Set_Charmap(f, f->charmaps[i]);
        g = FT_Get_Char_Index(f, code | 0xF000);
        if (saved) FT_Set_Charmap(f, saved);
        break;
      }
    }
  }
  if (g == 0) return std::nullopt;
  if (FT_Load_Glyph(f, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  const FT_Outline& o = f->glyph->outline;
  double top = -std::numeric_limits<double>::infinity();
  // Control points count too, so a curve whose control points lie above it gives a top higher than
  // the curve reaches.
  for (int i = 0; i < o.n_points; ++i) top = std::max(top, o.points[i].y / 64.0);
  return top;
}

// Sums the cross products of successive points, with curves flattened to lines first. It is
// positive for anticlockwise contours with y up: the square (0,0), (1,0), (1,1), (0,1) gives 0 + 1
// + 1 + 0, halved to 1. Holes run the other way and subtract.
double signed_area(const Path& path) {
  double area = 0;
  Point cur{}, start{};
  for (const Command& c : raster::flatten(path)) {
    if (c.verb == Verb::move) {
      cur = start = c.p[0];
    } else if (c.verb == Verb::line) {
      area += cur.x * c.p[0].y - c.p[0].x * cur.y;
      cur = c.p[0];
    } else if (c.verb == Verb::close) {
      area += cur.x * start.y - start.x * cur.y;
      cur = start;
    }
  }
  return area / 2;
}

Path darken(const Path& input, double d) {
  Path path = input;
  // The shifts below read inside and outside from the direction of travel, so a path that is
  // clockwise overall is reversed first. All contours turn together, which keeps holes opposite to
  // their outer contours.
  if (signed_area(path) < 0) {
    Path reversed;
    std::vector<outline::Segment> buffer;
    Point cur{};
    for (const Command& c : path) {
      if (c.verb == Verb::move) {
        outline::reverse_contour(cur, buffer, reversed);
        cur = c.p[0];
      } else if (c.verb == Verb::close) {
        outline::reverse_contour(cur, buffer, reversed);
        reversed.push_back({Verb::close, {}});
      } else {
        // A command stores only the points after the pen position, so its start is kept beside it;
        // reversing needs both ends.
        buffer.push_back({cur, c});
        cur = end_point(c);
      }
    }
    outline::reverse_contour(cur, buffer, reversed);
    path = close_contours(reversed);
  }
  // Differences this small round to zero in single precision and count as no movement.
  auto zero = [](double v) { return std::fabs(v) <= 0x1p-150; };
  // The chord's direction picks the shift. Anticlockwise, a rising edge is a right side and moves
  // right by d, a falling one moves left by d; a top edge runs leftwards and rises by 2d, a bottom
  // edge stays, and a vertical edge rises by d. A 10 by 10 square with d = 0.5 thus spans -0.5 to
  // 10.5 across and 0 to 11 up, so the baseline does not move.
  auto shift = [&](Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double sx = zero(dy) ? 0 : (dy > 0 ? d : -d);
    double sy = zero(dx) ? d : (dx < 0 ? 2 * d : 0);
    return Point{sx, sy};
  };
  auto moved = [&](Point p, Point s) { return Point{f32(p.x + s.x), f32(p.y + s.y)}; };
  Path out;
  std::vector<outline::Cubic> pieces;
  struct Piece {
    bool cubic;
    outline::Cubic c;  // lines use c[0] and c[3]
  };
  std::vector<Piece> contour;
  // Writes out the gathered pieces, each moved by its own shift. Neighbours with the same shift
  // still meet exactly, because both ends go through the same rounding; where shifts differ, a
  // line bridges the gap.
  auto flush = [&](bool closed) {
    if (contour.empty()) return;
    bool first = true;
    Point last{};
    for (const Piece& pc : contour) {
      Point s = shift(pc.c[0], pc.c[3]);
      Point a = moved(pc.c[0], s);
      if (first) {
        out.push_back({Verb::move, {a}});
        first = false;
      } else if (!(a == last)) {
        out.push_back({Verb::line, {a}});
      }
      if (pc.cubic) {
        out.push_back({Verb::cubic, {moved(pc.c[1], s), moved(pc.c[2], s), moved(pc.c[3], s)}});
      } else {
        out.push_back({Verb::line, {moved(pc.c[3], s)}});
      }
      last = moved(pc.c[3], s);
    }
    if (closed) out.push_back({Verb::close, {}});
    contour.clear();
  };
  Point cur{};
  for (const Command& c : path) {
    switch (c.verb) {
      case Verb::move:
        flush(false);
        cur = c.p[0];
        break;
      case Verb::close:
        flush(true);
        break;
      case Verb::line:
        contour.push_back({false, {cur, cur, c.p[0], c.p[0]}});
        cur = c.p[0];
        break;
      case Verb::quad:
      case Verb::cubic: {
        outline::Cubic cb;
        if (c.verb == Verb::quad) {
          Point q0 = cur, q1 = c.p[0], q2 = c.p[1];
          // The same curve as a cubic: each inner control point lies two thirds of the way from an
          // end to the quadratic's control point. From (0,0), (3,3), (6,0) come (2,2) and (4,2).
          cb = {q0, {q0.x + 2.0 / 3 * (q1.x - q0.x), q0.y + 2.0 / 3 * (q1.y - q0.y)},
                {q2.x + 2.0 / 3 * (q1.x - q2.x), q2.y + 2.0 / 3 * (q1.y - q2.y)}, q2};
        } else {
          cb = {cur, c.p[0], c.p[1], c.p[2]};
        }
        // Split at its turns in both axes, a piece keeps one direction and its chord describes all
        // of it. An arch ending at its starting height would otherwise have a flat chord and get
        // no sideways shift.
        for (const auto& px : outline::split_at_turns(cb, 0)) {
          for (const auto& py : outline::split_at_turns(px, 1)) contour.push_back({true, py});
        }
        cur = cb[3];
        break;
      }
    }
  }
  flush(false);
  return out;
}

// Stretches the glyph in horizontal zones after choosing whole-pixel targets X and C for the two
// heights. Take 12 ppem, 1000 units per em, x-height 480, cap-height 700, no name rule and no
// darkening: x is 5.76 and c is 8.4, and they end up at 6 and 9.
void snap_vertical(Path& path, const SnapInputs& in) {
  auto rnd = [](double v) { return std::round(v); };
  double s = in.ppem / in.upem;
  double e = std::min(in.ppem * 0.015125, 0.3);
  double D = in.darkening;
  double x = in.x_height * s, c = in.cap_height * s, t = in.y_max * s;
  double w = in.name_rule != 0 ? in.name_rule : in.cap_height;
  // A band of this height is kept unscaled at the bottom and another just below the cap-height. In
  // the example it is 0.012 * 110 = 1.32, from half the gap between the heights.
  double q = s * std::min({w, 0.333 * in.x_height, (in.cap_height - in.x_height) * 0.5});
  // Two pairs of targets: one leaves room for darkening of 2e, the other none. Adding 0.5 before
  // rounding leans upwards. In the example Tx is 7 and Px is 6, while both cap targets are 9.
  double Tx = rnd(x + 2 * e + 0.5), Tc = rnd(c + 2 * e + 0.5);
  double Px = rnd(x + 0.5), Pc = rnd(c + 0.5);
  auto scales = [&](double X, double C, double a, double& k_low, double& k_up) {
    double d1 = x - q, d2 = c - x - q - 2 * a;
    k_low = d1 == 0 ? 0 : (X - 2 * a - q) / d1;
    k_up = d2 == 0 ? 0 : (C - X - q - 2 * a) / d2;
    // If the upper zone would shrink too much, or stretch far more than the lower one, the cap
    // target is dropped and the slope leads back to the unsnapped height.
    if (k_up < 0.75 || k_up - k_low > 0.3) k_up = d2 == 0 ? 0 : (c - q - X) / d2;
  };
  // The distance of both slopes from 1, where 0 means no distortion.
  auto score = [&](double X, double C, double a) {
    double kl, ku;
    scales(X, C, a, kl, ku);
    return std::fabs(kl - 1) + std::fabs(ku - 1);
  };
  double X = Tx, C = Tc;
  if (Px != Tx) {
    double dark = score(Tx, Tc, e) + score(Tx, Tc, 0);
    double plain = score(Px, Pc, e) + score(Px, Pc, 0);
    // The roomier pair stays on a tie. In the example its total is about 2.33 against 0.48, so 6
    // and 9 are taken.
    if (dark > plain) {
      X = Px;
      C = Pc;
    }
  }
  double d1 = x - q, d2 = c - x - q - 2 * D;
  double k_low = d1 == 0 ? 0 : (X - 2 * D - q) / d1;
  double k_up = d2 == 0 ? 0 : (C - X - q - 2 * D) / d2;
  double k_top = (t - c) == 0 ? 0 : (t + 2 * D - C) / (t - c);
  bool cap_fixed = false;
  if (k_up < 0.75 || k_up - k_low > 0.3) {
    k_up = d2 == 0 ? 0 : (c - q - X) / d2;
    k_top = 1;
    cap_fixed = true;
  }
  // Leaves before any point has moved: with the heights this close and the upper zone nearly
  // flattened, the glyph keeps its natural shape.
  if (x / c > 0.85 && k_up < 0.33) return;
  double b1 = D + q, b2 = x + D, b3 = X - D, b4 = c - q - D;
  double b5 = cap_fixed ? c - q - D : C - 3 * D - q;
  double b6 = c + D, b7 = cap_fixed ? c + D : C - D;
  // The zones meet without a jump: b2 maps to b3, b4 to b5 and b6 to b7, so outlines crossing a
  // boundary stay joined. In the example 5.76 maps to 6, 7.08 to 7.68 and 8.4 to 9. When the cap
  // is fixed, everything from b4 upwards stays where it was.
  auto map = [&](double y) {
    if (y < b1) return y;
    if (y <= b2) return b1 + (y - b1) * k_low;
    if (y <= b4) return b3 + (y - b2) * k_up;
    if (y <= b6) return y + (b5 - b4);
    return b7 + (y - b6) * k_top;
  };
  for (Command& cmd : path) {
    if (cmd.verb == Verb::close) continue;
    int n = cmd.verb == Verb::cubic ? 3 : cmd.verb == Verb::quad ? 2 : 1;
    for (int i = 0; i < n; ++i) cmd.p[i].y = map(cmd.p[i].y);
  }
}

RasterResult rasterize(const RasterOptions& options, ScalerContext& scaler, GlyphAtlas& atlas,
                       const GlyphRequest& req) {
  FT_Face f = as_face(scaler.face(req.font, req.face_index, req.coords));
  if (!f || !FT_IS_SCALABLE(f)) return Empty{};
  double upem = f->units_per_EM;
  auto path = read_outline(scaler, req.font, req.face_index, req.coords, req.glyph_id);
  if (!path) return Empty{};
  double s = req.ppem / upem;
  bool skewed = req.oblique != 0;
  if (skewed) {
    double t = std::tan(req.oblique * std::numbers::pi / 180);
    for (Command& c : *path) {
      // Shears in font units, with y measured from the baseline, so points on the baseline stay
      // put.
      for (auto& p : c.p) p.x = std::fma(t, p.y, p.x);
    }
  }
  std::optional<FontMetricsEntry> snap;
  // Snapping is for upright glyphs at whole sizes from 7 to 18 ppem; others keep their scaled
  // shape.
  if (options.hint && !skewed && req.ppem == std::floor(req.ppem) && req.ppem >= 7 && req.ppem <= 18) {
    std::uint64_t key = fx_step(fx_step(fx_step(0, req.font.key), req.face_index), req.instance_key);
    auto it = scaler.metrics.find(key);
    if (it == scaler.metrics.end()) {
      // The whole cache is dropped once it holds 256 entries, which bounds its size without
      // tracking use.
      if (scaler.metrics.size() > 255) scaler.metrics.clear();
      FontMetricsEntry m;
      auto file = req.font.span();
      auto dir = sfnt::face_offset(file, req.face_index);
      auto head = dir ? sfnt::table(file, *dir, tag("head")) : std::nullopt;
      bool glyf = dir && sfnt::table(file, *dir, tag("glyf"));
      auto o = char_top(scaler, req.font, req.face_index, 'o');
      auto X = char_top(scaler, req.font, req.face_index, 'X');
      // Offset 42 of the head table holds the two-byte yMax, hence the minimum of 44 bytes. An
      // entry that fails these tests is still stored, marked invalid, so the face is not measured
      // again for each glyph.
      if (glyf && head && head->size() >= 44 && o && X) {
        m.valid = true;
        m.upem = upem;
        m.x_height = *o;
        m.cap_height = *X;
        m.y_max = *sfnt::i16(*head, 42);
        if (FT_Get_Postscript_Name(f)) {
          std::string ps = FT_Get_Postscript_Name(f);
          m.name_rule = ps.starts_with(".SFNS") ? 79 : ps == "Helvetica" ? 85 : 0;
        }
      }
      it = scaler.metrics.emplace(key, m).first;
      scaler.face(req.font, req.face_index, req.coords);  // restore the request's coordinates
    }
    if (it->second.valid) snap = it->second;
  }
  for (Command& c : *path) {
    // Only the horizontal offset is applied here. Snapping measures heights from a baseline at
    // zero, so the vertical one waits until after it.
    for (auto& p : c.p) p = {p.x * s + req.offset_x, p.y * s};
  }
  if (options.darken) *path = darken(*path, req.darkening);
  if (snap && snap->x_height != snap->cap_height) {
    snap_vertical(*path, {req.ppem, snap->upem, snap->x_height, snap->cap_height, double(snap->y_max),
                          snap->name_rule, req.darkening});
  }
  if (options.reemit_curves) *path = outline::reemit_single_precision(*path);
  if (req.offset_y != 0) {
    for (Command& c : *path) {
      for (auto& p : c.p) p.y -= req.offset_y;
    }
  }
  raster::Mask mask = raster::fill_glyph(*path, raster::FillRule::nonzero);
  // A blank glyph, such as one with no coverage, takes no atlas space and is reported as Empty;
  // Failed means that the atlas gave no slot.
  if (mask.width == 0 || mask.height == 0 ||
      std::all_of(mask.pixels.begin(), mask.pixels.end(), [](std::uint8_t v) { return v == 0; })) {
    return Empty{};
  }
  auto slot = atlas::allocate(atlas, mask.width, mask.height, mask.pixels, mask.left, mask.top);
  if (!slot) return Failed{};
  return *slot;
}

std::optional<ColorImage> render_color(ScalerContext& scaler, const FontBlob& font, std::uint32_t index,
                                       std::uint32_t glyph, float ppem) {
  FT_Face f = as_face(scaler.face(font, index, {}));
  if (!f || !FT_HAS_COLOR(f) || ppem <= 0) return std::nullopt;
  float strike = ppem;
  // Bitmap faces offer fixed sizes only, so the nearest is chosen, the earlier one on a tie, and k
  // makes up the difference. Other faces render at the rounded size and k stays 1.
  if (FT_HAS_FIXED_SIZES(f)) {
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i) {
      if (std::abs(f->available_sizes[i].y_ppem / 64.0 - ppem) < std::abs(f->available_sizes[best].y_ppem / 64.0 - ppem)) best = i;
    }
    FT_Select_Size(f, best);
    strike = static_cast<float>(f->available_sizes[best].y_ppem / 64.0);
  } else {
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::lround(ppem)));
  }
  if (FT_Load_Glyph(f, glyph, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0) return std::nullopt;
  const FT_Bitmap& bm = f->glyph->bitmap;
  // Asking for colour does not guarantee it: a glyph without colour comes back as a grey bitmap
  // and is refused.
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return std::nullopt;
  // Scaled from the strike to the requested size by area sampling.
  double k = ppem / strike;
  auto w = static_cast<std::uint32_t>(std::max(1.0, std::round(bm.width * k)));
  auto h = static_cast<std::uint32_t>(std::max(1.0, std::round(bm.rows * k)));
  ColorImage img;
  img.width = w;
  img.height = h;
  img.left = static_cast<std::int32_t>(std::round(f->glyph->bitmap_left * k));
  img.top = static_cast<std::int32_t>(std::round(f->glyph->bitmap_top * k));
  img.rgba.assign(std::size_t(w) * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The source rows and columns under one output pixel. With a strike of 128 shown at 32, k is
      // 0.25 and row 2 averages source rows 8 to 11. Each range holds at least one index, so
      // enlarging repeats pixels.
      auto sy0 = static_cast<std::uint32_t>(y / k), sy1 = std::max(sy0 + 1, static_cast<std::uint32_t>((y + 1) / k));
      auto sx0 = static_cast<std::uint32_t>(x / k), sx1 = std::max(sx0 + 1, static_cast<std::uint32_t>((x + 1) / k));
      double acc[4] = {0, 0, 0, 0};
      int n = 0;
      for (std::uint32_t sy = sy0; sy < sy1 && sy < bm.rows; ++sy) {
        for (std::uint32_t sx = sx0; sx < sx1 && sx < bm.width; ++sx) {
          const unsigned char* p = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch + sx * 4;
          // FreeType stores blue first, so the channels are swapped into RGBA. Its colours are
          // premultiplied by alpha, so plain averages are correct at transparent edges and the
          // result stays premultiplied.
          acc[0] += p[2];
          acc[1] += p[1];
          acc[2] += p[0];
          acc[3] += p[3];
          ++n;
        }
      }
      std::uint8_t* o = img.rgba.data() + (std::size_t(y) * w + x) * 4;
      // If rounding up the size puts the range past the bitmap's edge, nothing was summed and the
      // pixel stays transparent.
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>(n ? std::lround(acc[c] / n) : 0);
    }
  }
  return img;
}

}  // namespace kelp::text::glyph_cache
