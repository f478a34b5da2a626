#include "kelp/text/para.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "kelp/text/hash.h"
#include "kelp/text/segment.h"
#include "kelp/text/shaping.h"
#include "kelp/text/span.h"

namespace kelp::text {
namespace {

struct Props {
  std::shared_ptr<const Stack> stack;
  float size = 16;
  float weight = 400;
  bool italic = false;
  std::string locale;
  std::vector<Feature> features;
  std::vector<Variation> variations;
  float line_height_abs = -1;
  float line_height_rel = -1;
  float letter_spacing = 0;
  float word_spacing = 0;
  std::uint16_t brush = 0;
  bool break_anywhere = false;
};

void apply(Props& p, const Property& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, prop::FontStack>) p.stack = x.stack;
        else if constexpr (std::is_same_v<T, prop::Size>) p.size = x.points;
        else if constexpr (std::is_same_v<T, prop::Weight>) p.weight = x.value;
        else if constexpr (std::is_same_v<T, prop::Italic>) p.italic = x.on;
        else if constexpr (std::is_same_v<T, prop::Locale>) p.locale = x.tag;
        else if constexpr (std::is_same_v<T, prop::Features>) p.features = x.list;
        else if constexpr (std::is_same_v<T, prop::Variations>) p.variations = x.list;
        else if constexpr (std::is_same_v<T, prop::LineHeightAbsolute>) {
          p.line_height_abs = x.points;
          p.line_height_rel = -1;
        } else if constexpr (std::is_same_v<T, prop::LineHeightRelative>) {
          p.line_height_rel = x.factor;
          p.line_height_abs = -1;
        } else if constexpr (std::is_same_v<T, prop::LetterSpacing>) p.letter_spacing = x.points;
        else if constexpr (std::is_same_v<T, prop::WordSpacing>) p.word_spacing = x.points;
        else if constexpr (std::is_same_v<T, prop::Brush>) p.brush = x.index;
        else if constexpr (std::is_same_v<T, prop::BreakAnywhere>) p.break_anywhere = x.on;
      },
      v);
}

bool is_space_cp(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x205F;
}
bool is_newline_cp(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }
bool ignorable(char32_t c) {
  return c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         is_newline_cp(c) || c == 0x20E3;
}

struct Grapheme {
  std::uint32_t start, end;
  UScriptCode script;
  bool common;
};

hb_script_t hb_script_of(UScriptCode s) {
  const char* name = uscript_getShortName(s);
  return name ? hb_script_from_string(name, -1) : HB_SCRIPT_COMMON;
}

}  // namespace

ParaLayout ParaBuilder::build(const FontCollection& collection) {
  ParaLayout out;
  out.text = std::move(text_);
  out.scale = scale_;
  const std::string& text = out.text;
  const auto n = static_cast<std::uint32_t>(text.size());

  // Elementary property intervals.
  std::vector<std::uint32_t> cuts = {0, n};
  for (const auto& r : ranged_) {
    cuts.push_back(std::min(r.start, n));
    cuts.push_back(std::min(r.end, n));
  }
  for (const auto& b : boxes_) cuts.push_back(std::min(b.index, n));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  Props base;
  for (const auto& p : defaults_) apply(base, p);
  std::vector<Props> interval_props;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    Props p = base;
    for (const auto& r : ranged_) {
      if (r.start <= cuts[k] && r.end >= cuts[k + 1]) apply(p, r.p);
    }
    interval_props.push_back(std::move(p));
  }
  auto interval_of = [&](std::uint32_t at) -> std::size_t {
    auto it = std::upper_bound(cuts.begin(), cuts.end(), at);
    std::size_t k = static_cast<std::size_t>(it - cuts.begin()) - 1;
    return std::min(k, interval_props.empty() ? 0 : interval_props.size() - 1);
  };

  // Default metrics for lines without runs.
  {
    const Face* f = base.stack ? collection.query(*base.stack, base.weight, base.italic) : nullptr;
    float px = base.size * scale_;
    float lh = base.line_height_abs > 0 ? base.line_height_abs * scale_
               : base.line_height_rel > 0 ? base.line_height_rel * px
                                          : 0;
    if (f) {
      const auto& m = f->metrics();
      out.default_ascent = m.ascent * px / m.units_per_em;
      out.default_descent = m.descent * px / m.units_per_em;
      if (lh <= 0) lh = (m.ascent + m.descent + m.line_gap) * px / m.units_per_em;
    } else {
      out.default_ascent = 0.8f * px;
      out.default_descent = 0.2f * px;
      if (lh <= 0) lh = px;
    }
    out.default_line_height = lh;
  }

  // Embedding levels by byte, and each paragraph's direction. ICU reads a UTF-16 copy
  // that we own and wipe.
  Utf16Text u16(text);
  std::vector<std::uint8_t> level(n, 0);
  if (!is_ascii(text)) {
    BidiLevels bidi = resolve_bidi(u16, n);
    if (bidi.levels.size() == n) level = std::move(bidi.levels);
    out.paragraphs = std::move(bidi.paragraphs);
    out.rtl = !out.paragraphs.empty() && (out.paragraphs.front().level & 1) != 0;
  }

  // Graphemes with their scripts.
  std::vector<Grapheme> graphemes;
  {
    std::vector<std::uint32_t> g = is_ascii(text) ? std::vector<std::uint32_t>() : boundaries(u16, Boundary::grapheme);
    if (g.empty()) {
      // ASCII: one byte a cluster, except that CR LF stays one line break.
      g.reserve(n + 1);
      for (std::uint32_t i = 0; i <= n; ++i) {
        if (i > 0 && i < n && text[i - 1] == '\r' && text[i] == '\n') continue;
        g.push_back(i);
      }
    }
    // Line breaks are always their own cluster (CR LF stays one).
    graphemes.reserve(g.size());
    UScriptCode prev = USCRIPT_INVALID_CODE;
    for (std::size_t k = 0; k + 1 < g.size(); ++k) {
      std::size_t i = g[k];
      char32_t c = next_code_point(text, i);
      UErrorCode st = U_ZERO_ERROR;
      UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &st);
      bool common = s == USCRIPT_COMMON || s == USCRIPT_INHERITED;
      if (common && prev != USCRIPT_INVALID_CODE) s = prev;
      if (!common) prev = s;
      graphemes.push_back({g[k], g[k + 1], s, common});
    }
    // Leading common graphemes take the first real script.
    UScriptCode first = USCRIPT_LATIN;
    for (const auto& gr : graphemes) {
      if (!gr.common) {
        first = gr.script;
        break;
      }
    }
    for (auto& gr : graphemes) {
      if (!gr.common) break;
      gr.script = first;
    }
  }

  // Font for each grapheme.
  auto covers = [&](const Face* f, const Grapheme& g) {
    for (std::size_t i = g.start; i < g.end;) {
      char32_t c = next_code_point(text, i);
      if (ignorable(c)) continue;
      if (secret_ ? !f->glyph_uncached(c) : !f->has_glyph(c)) return false;
    }
    return true;
  };
  std::vector<const Face*> face_of(graphemes.size(), nullptr);
  const Face* prev_face = nullptr;
  std::size_t prev_interval = static_cast<std::size_t>(-1);
  for (std::size_t k = 0; k < graphemes.size(); ++k) {
    const Grapheme& g = graphemes[k];
    std::size_t iv = interval_of(g.start);
    const Props& p = interval_props[iv];
    const Face* chosen = nullptr;
    if (g.common && prev_face && iv == prev_interval && covers(prev_face, g)) chosen = prev_face;
    const Face* first_face = nullptr;
    if (!chosen && p.stack) {
      for (FamilyId fam : *p.stack) {
        const Face* f = collection.best_face(fam, p.weight, p.italic);
        if (!f) continue;
        if (!first_face) first_face = f;
        if (covers(f, g)) {
          chosen = f;
          break;
        }
      }
    }
    if (!chosen) {
      const char* tag = uscript_getShortName(g.script);
      std::optional<std::string_view> lang;
      if (!p.locale.empty()) lang = p.locale;
      if (const auto* list = tag ? collection.fallbacks(tag, lang) : nullptr) {
        for (FamilyId fam : *list) {
          const Face* f = collection.best_face(fam, p.weight, p.italic);
          if (f && covers(f, g)) {
            chosen = f;
            break;
          }
        }
      }
    }
    if (!chosen) {
      std::size_t i = g.start;
      char32_t c = next_code_point(text, i);
      bool pictograph = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION) ||
                        (g.end - g.start > 1 && text.find("\xEF\xB8\x8F", g.start) < g.end);
      std::vector<FamilyId> order;
      if (pictograph && emoji_) order.push_back(*emoji_);
      order.insert(order.end(), last_resort_.begin(), last_resort_.end());
      for (FamilyId fam : order) {
        const Face* f = collection.best_face(fam, p.weight, p.italic);
        if (f && covers(f, g)) {
          chosen = f;
          break;
        }
      }
    }
    if (!chosen) {
      for (std::size_t fam = 0; fam < collection.family_count() && !chosen; ++fam) {
        const Face* f = collection.best_face(static_cast<FamilyId>(fam), p.weight, p.italic);
        if (f && covers(f, g)) chosen = f;
      }
    }
    if (!chosen) chosen = first_face ? first_face : prev_face;
    if (!chosen && collection.family_count() > 0) chosen = collection.best_face(0, p.weight, p.italic);
    face_of[k] = chosen;
    prev_face = chosen;
    prev_interval = iv;
  }

  // Line-break opportunities.
  std::vector<std::uint32_t> line_breaks = secret_ ? secret_line_boundaries(text) : boundaries(u16, Boundary::line);
  std::vector<bool> can_break(n + 1, false);
  for (std::uint32_t b : line_breaks) {
    if (b <= n) can_break[b] = true;
  }
  bool anywhere = std::any_of(interval_props.begin(), interval_props.end(),
                              [](const Props& p) { return p.break_anywhere; });

  // Boxes sorted by position and identifier.
  out.boxes = boxes_;
  std::stable_sort(out.boxes.begin(), out.boxes.end(), [](const auto& a, const auto& b) {
    return a.index != b.index ? a.index < b.index : a.id < b.id;
  });
  std::size_t next_box = 0;
  auto emit_boxes_at = [&](std::uint32_t at) {
    while (next_box < out.boxes.size() && out.boxes[next_box].index <= at) {
      const auto& b = out.boxes[next_box];
      Cluster c;
      c.start = c.end = std::min(b.index, n);
      c.advance = b.width;
      c.flags = ClusterFlag::box;
      c.run = static_cast<std::uint32_t>(next_box);
      // A trailing box stays with the text before it; a leading box takes the break.
      c.break_before = (b.id % 2 == 0) && c.start <= n && can_break[c.start];
      out.clusters.push_back(c);
      ++next_box;
    }
  };

  // Items: graphemes with one face, level, script and property interval; shape each.
  // A cluster holds at least one grapheme or is a box.
  out.clusters.reserve(graphemes.size() + out.boxes.size());
  ShapeBuffer shape_buffer(secret_, n);
  hb_buffer_t* buf = shape_buffer.get();
  std::size_t k = 0;
  while (k < graphemes.size()) {
    std::size_t e = k + 1;
    std::size_t iv = interval_of(graphemes[k].start);
    auto is_nl = [&](std::size_t gi) {
      std::size_t i = graphemes[gi].start;
      return is_newline_cp(next_code_point(text, i));
    };
    bool nl = is_nl(k);
    while (e < graphemes.size() && !nl && !is_nl(e) && face_of[e] == face_of[k] &&
           level[graphemes[e].start] == level[graphemes[k].start] &&
           graphemes[e].script == graphemes[k].script && interval_of(graphemes[e].start) == iv) {
      bool box_here = false;
      for (std::size_t b = next_box; b < out.boxes.size(); ++b) {
        if (out.boxes[b].index == graphemes[e].start) box_here = true;
        if (out.boxes[b].index >= graphemes[e].start) break;
      }
      if (box_here) break;
      ++e;
    }
    std::uint32_t s = graphemes[k].start, t = graphemes[e - 1].end;
    emit_boxes_at(s);
    const Props& p = interval_props[iv];
    const Face* face = face_of[k];
    ShapedRun run;
    std::uint8_t lv = level[s];
    run.level = lv;
    float px = p.size * scale_;
    run.letter_spacing = p.letter_spacing * scale_;
    run.word_spacing = p.word_spacing * scale_;
    run.line_height = p.line_height_abs > 0 ? p.line_height_abs * scale_
                      : p.line_height_rel > 0 ? p.line_height_rel * px
                                              : 0;
    run.font.size = px;
    run.font.style = p.brush;
    run.font.face = face;
    run.cluster_start = static_cast<std::uint32_t>(out.clusters.size());
    std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 2>>> groups;  // cluster byte -> glyph range
    if (face) {
      run.font.blob = face->blob();
      run.font.index = face->index();
      run.font.oblique = p.italic && !face->italic() ? 12 : 0;
      hb_font_t* font = face->hb();
      std::vector<hb_variation_t> vars;
      for (const auto& v : p.variations) vars.push_back({v.tag, v.value});
      if (face->has_weight_axis() &&
          std::none_of(vars.begin(), vars.end(), [](const hb_variation_t& v) { return v.tag == HB_OT_TAG_VAR_AXIS_WEIGHT; })) {
        vars.insert(vars.begin(), {HB_OT_TAG_VAR_AXIS_WEIGHT, p.weight});
      }
      hb_font_set_variations(font, vars.data(), static_cast<unsigned>(vars.size()));
      unsigned ncoords = 0;
      const int* coords = hb_font_get_var_coords_normalized(font, &ncoords);
      std::uint64_t ik = 0;
      for (unsigned c = 0; c < ncoords; ++c) {
        run.font.coords.push_back(static_cast<std::int16_t>(coords[c]));
        ik = fx_step(ik, static_cast<std::uint16_t>(coords[c]));
      }
      run.font.instance_key = ik;
      const FontMetrics& m = face->metrics();
      float k_px = px / m.units_per_em;
      run.ascent = m.ascent * k_px;
      run.descent = m.descent * k_px;
      run.underline_offset = m.underline_offset * k_px;
      run.underline_size = m.underline_size * k_px;
      run.strike_offset = m.strike_offset * k_px;
      run.strike_size = m.strike_size * k_px;
      if (m.cap_height) run.cap_height = *m.cap_height * k_px;
      if (run.line_height <= 0) run.line_height = (m.ascent + m.descent + m.line_gap) * k_px;

      hb_buffer_clear_contents(buf);
      hb_buffer_add_utf8(buf, text.data(), static_cast<int>(n), s, static_cast<int>(t - s));
      hb_buffer_set_direction(buf, (lv & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buf, hb_script_of(graphemes[k].script));
      if (!p.locale.empty()) hb_buffer_set_language(buf, hb_language_from_string(p.locale.c_str(), -1));
      hb_buffer_guess_segment_properties(buf);
      std::vector<hb_feature_t> feats;
      for (const auto& f : p.features) {
        feats.push_back({f.tag, f.value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
      }
      std::optional<SecretFont> secret_font;
      if (secret_) secret_font.emplace(*face);
      hb_shape(secret_font ? secret_font->get() : font, buf, feats.data(), static_cast<unsigned>(feats.size()));
      unsigned count = 0;
      hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
      hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
      run.glyphs.reserve(count);
      groups.reserve(count);
      for (unsigned gi = 0; gi < count; ++gi) {
        run.glyphs.push_back({info[gi].codepoint, pos[gi].x_offset * k_px, -pos[gi].y_offset * k_px,
                              pos[gi].x_advance * k_px});
        if (groups.empty() || groups.back().first != info[gi].cluster) {
          groups.push_back({info[gi].cluster, {gi, gi + 1}});
        } else {
          groups.back().second[1] = gi + 1;
        }
      }
      shape_buffer.wipe();
    } else {
      run.ascent = out.default_ascent;
      run.descent = out.default_descent;
      run.line_height = out.default_line_height;
    }
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // CR LF is one line break.
    for (std::size_t gi = 1; gi < groups.size();) {
      std::uint32_t at = groups[gi].first;
      if (text[at] == '\n' && text[at - 1] == '\r' && groups[gi - 1].first == at - 1) {
        auto& prev = groups[gi - 1].second;
        prev[0] = std::min(prev[0], groups[gi].second[0]);
        prev[1] = std::max(prev[1], groups[gi].second[1]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(gi));
      } else {
        ++gi;
      }
    }
    if (groups.empty() || groups.front().first != s) {
      // Text the font produced no glyph for still needs clusters for positions.
      groups.insert(groups.begin(), {s, {0, 0}});
    }
    auto run_index = static_cast<std::uint32_t>(out.runs.size());
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      std::uint32_t cs = groups[gi].first;
      std::uint32_t ce = gi + 1 < groups.size() ? groups[gi + 1].first : t;
      if (ce <= cs) continue;
      Cluster c;
      c.start = cs;
      c.end = ce;
      c.run = run_index;
      c.glyph_start = groups[gi].second[0];
      c.glyph_end = groups[gi].second[1];
      bool ws = true, newline_cluster = false;
      for (std::size_t i = cs; i < ce;) {
        char32_t cp = next_code_point(text, i);
        if (is_newline_cp(cp)) newline_cluster = true;
        else if (!is_space_cp(cp)) ws = false;
      }
      if (newline_cluster) {
        c.flags = ClusterFlag::newline | ClusterFlag::whitespace;
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
          run.glyphs[g].advance = 0;
          run.glyphs[g].id = no_glyph;
        }
      } else if (ws) {
        c.flags = ClusterFlag::whitespace;
      }
      float adv = 0;
      for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) adv += run.glyphs[g].advance;
      if (!newline_cluster && c.glyph_end > c.glyph_start) {
        float extra = run.letter_spacing + ((c.flags & ClusterFlag::whitespace) ? run.word_spacing : 0.0f);
        run.glyphs[c.glyph_end - 1].advance += extra;
        adv += extra;
      }
      c.advance = adv;
      c.break_before = anywhere || can_break[cs];
      // A box at the same position took the break opportunity.
      if (!out.clusters.empty() && (out.clusters.back().flags & ClusterFlag::box) &&
          out.clusters.back().start == cs) {
        c.break_before = false;
      }
      out.clusters.push_back(c);
    }
    run.cluster_end = static_cast<std::uint32_t>(out.clusters.size());
    out.runs.push_back(std::move(run));
    k = e;
  }
  emit_boxes_at(n);
  return out;
}

LineBreaker::LineBreaker(ParaLayout& layout) : layout_(layout) { layout_.lines.clear(); }

std::optional<BreakReason> LineBreaker::break_next(float start_offset, float max_advance, float align_width) {
  auto& cl = layout_.clusters;
  const auto n = static_cast<std::uint32_t>(cl.size());
  if (done_) return std::nullopt;
  std::uint32_t start = cursor_;
  if (start >= n) {
    // An empty text, or the empty line after a final line break.
    bool after_newline = !layout_.lines.empty() && layout_.lines.back().reason == BreakReason::newline;
    if (!layout_.lines.empty() && !after_newline) {
      done_ = true;
      return std::nullopt;
    }
  }
  float width = 0;
  std::uint32_t last_break = start;
  std::uint32_t end = start;
  BreakReason reason = BreakReason::end;
  std::uint32_t i = start;
  for (; i < n; ++i) {
    const Cluster& c = cl[i];
    if (i > start && c.break_before) last_break = i;
    if (c.flags & ClusterFlag::newline) {
      ++i;
      reason = BreakReason::newline;
      break;
    }
    float next = width + c.advance;
    if (!(c.flags & ClusterFlag::whitespace) && next > max_advance * 1.0000001f + 0.0005f && i > start) {
      i = last_break > start ? last_break : i;
      reason = BreakReason::wrapped;
      break;
    }
    width = next;
  }
  end = i;
  if (end >= n && reason == BreakReason::end) done_ = true;
  cursor_ = end;

  Line line;
  line.cluster_start = start;
  line.cluster_end = end;
  line.reason = reason;
  line.indent = start_offset;
  line.max_advance = align_width;
  line.text_start = start < n ? cl[start].start : static_cast<std::uint32_t>(layout_.text.size());
  line.text_end = end > start ? cl[end - 1].end : line.text_start;
  // Advances with and without the trailing white space.
  float full = 0;
  for (std::uint32_t k = start; k < end; ++k) full += cl[k].advance;
  float trailing = 0;
  std::uint32_t content_end = end;
  for (; content_end > start; --content_end) {
    const Cluster& c = cl[content_end - 1];
    if (!(c.flags & ClusterFlag::whitespace) || (c.flags & ClusterFlag::box)) break;
    trailing += c.advance;
  }
  line.full_advance = full;
  line.advance = full - trailing;
  line.content_end = content_end;
  line.level = paragraph_level(layout_.paragraphs, line.text_start);
  for (std::uint32_t k = start; k < content_end; ++k) {
    if ((cl[k].flags & ClusterFlag::whitespace) && !(cl[k].flags & ClusterFlag::newline)) ++line.whitespace_clusters;
  }
  // The level of every cluster on the line. White space at the end of the line (and the
  // line break itself) takes the paragraph's level, so it sits at the paragraph's end
  // side; a box takes the level of the text it is attached to.
  // A line of left-to-right text only (the common case) keeps its logical order.
  bool mixed = line.level != 0;
  for (std::uint32_t k = start; k < end && !mixed; ++k) {
    if (!(cl[k].flags & ClusterFlag::box) && layout_.runs[cl[k].run].level != 0) mixed = true;
  }
  std::vector<std::uint8_t> levels(mixed ? end - start : 0, line.level);
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) levels[k - start] = layout_.runs[cl[k].run].level;
  }
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) continue;
    bool leading = layout_.boxes[cl[k].run].id % 2 == 0;
    std::optional<std::uint8_t> near;
    if (leading) {
      for (std::uint32_t j = k + 1; j < content_end && !near; ++j) {
        if (!(cl[j].flags & ClusterFlag::box)) near = levels[j - start];
      }
    } else {
      for (std::uint32_t j = k; j > start && !near; --j) {
        if (!(cl[j - 1].flags & ClusterFlag::box)) near = levels[j - 1 - start];
      }
    }
    levels[k - start] = std::max(near.value_or(line.level), line.level);
  }
  // Logical pieces: clusters of one shaped run at one level, and boxes.
  struct Piece {
    bool is_box;
    std::uint32_t index;  // run or box
    std::uint32_t c0, c1;
  };
  std::vector<Piece> pieces;
  std::vector<std::uint8_t> piece_levels;
  for (std::uint32_t k = start; k < end; ++k) {
    const Cluster& c = cl[k];
    std::uint8_t lv = mixed ? levels[k - start] : 0;
    if (c.flags & ClusterFlag::box) {
      pieces.push_back({true, c.run, k, k + 1});
      piece_levels.push_back(lv);
    } else if (!pieces.empty() && !pieces.back().is_box && pieces.back().index == c.run && piece_levels.back() == lv) {
      pieces.back().c1 = k + 1;
    } else {
      pieces.push_back({false, c.run, k, k + 1});
      piece_levels.push_back(lv);
    }
  }
  if (mixed) {
    std::vector<Piece> logical = std::move(pieces);
    pieces.clear();
    for (std::uint32_t i : visual_order(piece_levels)) pieces.push_back(logical[i]);
  }
  float x = start_offset;
  float ascent = 0, descent = 0, lh = 0;
  bool any_run = false;
  for (const auto& p : pieces) {
    if (p.is_box) {
      float w = cl[p.c0].advance;
      line.items.push_back({true, p.index, x, w});
      x += w;
      continue;
    }
    const ShapedRun& r = layout_.runs[p.index];
    GlyphRun g;
    g.run = p.index;
    g.cluster_start = p.c0;
    g.cluster_end = p.c1;
    std::uint32_t g0 = UINT32_MAX, g1 = 0;
    float adv = 0;
    for (std::uint32_t k = p.c0; k < p.c1; ++k) {
      adv += cl[k].advance;
      if (cl[k].glyph_end > cl[k].glyph_start) {
        g0 = std::min(g0, cl[k].glyph_start);
        g1 = std::max(g1, cl[k].glyph_end);
      }
    }
    g.glyph_start = g0 == UINT32_MAX ? 0 : g0;
    g.glyph_end = g0 == UINT32_MAX ? 0 : g1;
    g.text_start = cl[p.c0].start;
    g.text_end = cl[p.c1 - 1].end;
    g.x = x;
    g.advance = adv;
    line.items.push_back({false, static_cast<std::uint32_t>(line.runs.size()), x, adv});
    line.runs.push_back(g);
    x += adv;
    ascent = std::max(ascent, r.ascent);
    descent = std::max(descent, r.descent);
    lh = std::max(lh, r.line_height);
    any_run = true;
  }
  if (!any_run) {
    ascent = layout_.default_ascent;
    descent = layout_.default_descent;
    lh = layout_.default_line_height;
  }
  line.ascent = ascent;
  line.descent = descent;
  line.line_height = lh;
  line.top = y_;
  line.baseline = y_ + (lh - (ascent + descent)) / 2 + ascent;
  line.bottom = y_ + lh;
  y_ += lh;
  layout_.lines.push_back(std::move(line));
  return reason;
}

void LineBreaker::finish() {
  float width = 0, full = 0, height = 0;
  bool bounded = true;
  for (const auto& l : layout_.lines) {
    width = std::max(width, l.indent + l.advance);
    full = std::max(full, l.indent + l.full_advance);
    height += l.line_height;
    if (l.max_advance >= unbounded) bounded = false;
  }
  layout_.width = width;
  layout_.full_width = full;
  layout_.height = height;
  if (!bounded) {
    for (auto& l : layout_.lines) {
      if (l.max_advance >= unbounded) l.max_advance = width;
    }
  }
}

void break_all_lines(ParaLayout& layout, float max_advance) {
  LineBreaker b(layout);
  while (b.break_next(0, max_advance, max_advance)) {
  }
  b.finish();
}

void align(ParaLayout& layout, std::uint8_t alignment) {
  layout.alignment = alignment;
  for (auto& l : layout.lines) {
    // The visible part of the line (without its trailing white space) is placed; the
    // trailing white space hangs past the paragraph's end edge: right of a left-to-right
    // line, left of a right-to-left one.
    float free = l.max_advance - l.indent - l.advance;
    float trailing = l.full_advance - l.advance;
    float offset = 0;
    l.justify_extra = 0;
    bool rtl = l.rtl();
    if (free > 0) {
      switch (alignment) {
        case 0: offset = rtl ? free : 0; break;
        case 1: offset = rtl ? 0 : free; break;
        case 2: offset = 0; break;
        case 3: offset = free / 2; break;
        case 4: offset = free; break;
        case 5:
          if (l.reason == BreakReason::wrapped && l.whitespace_clusters > 0) {
            l.justify_extra = free / static_cast<float>(l.whitespace_clusters);
          } else {
            offset = rtl ? free : 0;
          }
          break;
        default: break;
      }
    }
    if (rtl) offset -= trailing;
    float delta = offset - l.offset;
    l.offset = offset;
    // Move the items; justification widens white-space clusters in place.
    float shift = 0;
    for (auto& item : l.items) {
      item.x += delta + shift;
      if (item.is_box) continue;
      GlyphRun& g = l.runs[item.index];
      g.x = item.x;
      if (l.justify_extra > 0) {
        float extra = 0;
        for (std::uint32_t k = g.cluster_start; k < g.cluster_end; ++k) {
          if (l.justify_gap(k, layout.clusters[k].flags)) extra += l.justify_extra;
        }
        item.width += extra;
        g.advance += extra;
        shift += extra;
      }
    }
  }
}

}  // namespace kelp::text
