#include "kelp/text/layout.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <ranges>
#include <utility>

#include "kelp/text/emit.h"
#include "kelp/text/hash.h"
#include "kelp/text/hidden_axes.h"
#include "kelp/text/keys.h"
#include "kelp/text/language.h"
#include "kelp/text/layout_basis.h"
#include "kelp/text/layout_storage.h"
#include "kelp/text/lent.h"
#include "kelp/text/span.h"
#include "kelp/text/strip.h"  // the strip cache trims its records
#include "kelp/text/wipe.h"

namespace kelp::text {
namespace {

std::mutex language_mutex;
std::string language_record;
std::atomic<std::uint64_t> language_generation{1};

// Kept out of line, so that the check of every layout call stays a load and a compare.
[[gnu::noinline]] void take_language(TextCx& cx, std::uint64_t g) {
  std::string copy;
  {
    std::lock_guard lock(language_mutex);
    copy = language_record;
  }
  cx.language_generation = g;
  if (copy != cx.language) {
    cx.language = std::move(copy);
    clear_caches(cx);
  }
}

// Every layout call checks the generation; only a change takes the lock.
void sync_language(TextCx& cx) {
  const std::uint64_t g = language_generation.load(std::memory_order_acquire);
  if (g != cx.language_generation) take_language(cx, g);
}

// Tracking is on unless the style's last "trak" entry turns it off.
bool tracking_switch(const TextStyle& style) {
  const auto last = std::ranges::find_if(std::views::reverse(style.features),
                                         [](const Feature& f) { return f.tag == tag("trak"); });
  return last == std::views::reverse(style.features).end() || last->value != 0;
}

// The point size at which a run reads its tracking table.
float track_point_size(const TextStyle& style, float run_size) {
  bool fixed = style.optical_size.mode == OpticalSizeMode::fixed && style.font_size > 0 &&
               style.optical_size.value > 0 && std::isfinite(style.optical_size.value);
  if (!fixed) return run_size;
  if (std::fabs(run_size - style.font_size) <= style.font_size * 1e-6f) return style.optical_size.value;
  return style.optical_size.value * run_size / style.font_size;
}

// Tracking is added only while the style's switch is on.
float track_pixels(const PrimaryFont& pf, bool on, float px, float pt) {
  if (!pf.track || !on) return 0;
  return trak::spacing_at(*pf.track, 1, px, pt).pixels;
}

std::uint64_t selection_key(FamilyKind kind, std::string_view name, float weight, bool italic) {
  KeyHasher h;
  h.write(std::to_underlying(kind));
  h.write_str(kind == FamilyKind::Named ? name : std::string_view());
  h.write_f32(weight);
  h.write_bool(italic);
  return h.finish();
}

const std::vector<FamilyId>& monospace_list(TextCx& cx) {
  if (!cx.monospace) {
    std::vector<FamilyId> ids;
    for (const auto& name : fonts::monospace_families(cx.collection, cx.loaded)) {
      if (auto id = cx.collection.find_family(name)) ids.push_back(*id);
    }
    cx.monospace = std::move(ids);
  }
  return *cx.monospace;
}

void append_unique(std::vector<FamilyId>& out, const std::vector<FamilyId>& more) {
  for (FamilyId id : more) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
}

// The families after a stack's own: the context's, then the symbol stack once loaded.
void append_fallbacks(TextCx& cx, std::vector<FamilyId>& out) {
  append_unique(out, cx.own_families);
  if (cx.symbol_stack) append_unique(out, *cx.symbol_stack);
}

// The families of a family kind into `out`, which is empty.
void family_part(TextCx& cx, FamilyKind kind, std::string_view name, std::vector<FamilyId>& out) {
  auto setting = [&](const std::string& family) {
    if (family.empty()) return;
    if (auto id = cx.collection.find_family(family)) out.push_back(*id);
  };
  if (kind == FamilyKind::Mono) {
    setting(cx.applied_mono);
    append_unique(out, monospace_list(cx));
  } else if (kind == FamilyKind::Named) {
    fonts::register_named_families(cx.collection, cx.loaded, cx.tried_families, name);
    if (auto id = cx.collection.find_family(name)) out.push_back(*id);
  } else {
    setting(cx.applied_sans);
    append_unique(out, cx.own_families);
  }
}

// Registers the fallbacks of scripts seen for the first time, and the symbol stack.
void register_scripts(TextCx& cx, std::string_view text) {
  std::uint32_t seen = 0;
  bool symbol = false;
  const auto& table = script_fallbacks();
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = next_code_point(text, i);
    if (c < 0x0590) continue;
    for (const auto& s : table) {
      if (cx.registered_scripts & s.flag) continue;
      for (auto [a, b] : s.ranges) {
        if (c >= a && c <= b) seen |= s.flag;
      }
    }
    if (!cx.symbol_stack &&
        ((c >= 0x2100 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) || (c >= 0x1D000 && c <= 0x1D7FF) ||
         (c >= 0x1F000 && c <= 0x1F0FF) || (c >= 0x1F100 && c <= 0x1F1E5) || (c >= 0x1F650 && c <= 0x1F67F) ||
         (c >= 0x1F700 && c <= 0x1F8FF) || (c >= 0x1FA00 && c <= 0x1FA6F) || (c >= 0x1FB00 && c <= 0x1FBFF))) {
      symbol = true;
    }
  }
  for (const auto& s : table) {
    if (seen & s.flag) {
      cx.registered_scripts |= s.flag;
      script_fallback(cx.collection, cx.loaded, s);
    }
  }
  if (symbol) {
    fonts::register_files(cx.collection, cx.loaded, fonts::files_matching(math_patterns));
    std::vector<FamilyId> stack;
    for (const auto& name : math_families) {
      if (auto id = cx.collection.find_family(name)) stack.push_back(*id);
    }
    cx.symbol_stack = std::move(stack);
  }
}

struct TabRange {
  std::uint32_t start, end;
  float extra;
};

struct Spacing {
  std::uint32_t start, end;
  float value;
};

// Tab handling: widths by column in monospace ranges; every tab byte becomes a space.
std::vector<TabRange> expand_tabs(TextCx& cx, std::string& text, std::span<const TextSpan> spans,
                                  const TextStyle& style, float scale) {
  std::vector<TabRange> out;
  if (text.find('\t') == std::string::npos) return out;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  if (style.monospace_kind()) {
    ranges.emplace_back(0, static_cast<std::uint32_t>(text.size()));
  } else {
    for (const auto& s : spans) {
      if (s.code && s.start < s.end)
        ranges.emplace_back(s.start, std::min<std::uint32_t>(s.end, static_cast<std::uint32_t>(text.size())));
    }
    std::stable_sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
    for (auto r : ranges) {
      if (!merged.empty() && r.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, r.second);
      else
        merged.push_back(r);
    }
    ranges = std::move(merged);
  }
  struct Tab {
    std::uint32_t at, width;
  };
  std::vector<Tab> tabs;
  for (auto [a, b] : ranges) {
    std::uint32_t col = 0;
    for (std::size_t i = a; i < b;) {
      std::size_t at = i;
      char32_t c = next_code_point(text, i);
      if (c == '\t') {
        std::uint32_t w = 4 - col % 4;
        tabs.push_back({static_cast<std::uint32_t>(at), w});
        col += w;
      } else if (c == '\n') {
        col = 0;
      } else {
        ++col;
      }
    }
  }
  TextStyle last_style;
  bool have_last = false;
  float space = 0;
  std::uint32_t saved_full = cx.full_layouts, saved_rewraps = cx.rewraps;
  for (const Tab& t : tabs) {
    if (t.width <= 1) continue;
    TextStyle st;
    st.family_kind = FamilyKind::Mono;
    st.family_name = style.family_name;
    st.font_size = style.font_size;
    st.weight = style.weight;
    st.italic = style.italic;
    for (const auto& s : spans) {
      if (s.start <= t.at && t.at < s.end) {
        if (s.size) st.font_size = *s.size;
        if (s.weight) st.weight = *s.weight;
        if (s.italic) st.italic = true;
      }
    }
    if (!have_last || !(st == last_style)) {
      LayoutRequest r;
      r.text = " ";
      r.scale = scale;
      r.style = &st;
      auto l = layout(cx, r);
      space = l->line_count() == 0 ? 0 : l->line(0).full_advance / scale;
      last_style = st;
      have_last = true;
    }
    if (space <= 0) continue;
    float extra = static_cast<float>(t.width - 1) * space;
    if (!out.empty() && out.back().end == t.at && std::fabs(out.back().extra - extra) < 0.0001f) {
      out.back().end += 1;
    } else {
      out.push_back({t.at, t.at + 1, extra});
    }
  }
  cx.full_layouts = saved_full;
  cx.rewraps = saved_rewraps;
  std::replace(text.begin(), text.end(), '\t', ' ');
  return out;
}

struct BuildInputs {
  std::string_view text;
  float scale = 1;
  const TextStyle* style = nullptr;
  std::vector<FamilyId> base_stack, mono_stack;
  float base_letter_spacing = 0;
  std::vector<std::optional<float>> span_spacing;  // own letter spacing of each run
  std::vector<Feature> features, features_no_liga;
  std::vector<Variation> base_variations;
  std::vector<std::vector<Variation>> run_variations;  // empty = none of its own
  std::uint8_t edit_flag = 0;
  bool secret = false;
  std::vector<TextSpan> runs;
  struct Special {
    std::uint32_t start, end;
    std::vector<FamilyId> stack;
  };
  std::vector<Special> specials;
  std::vector<Spacing> tracking;
  std::vector<TabRange> tabs;
  std::vector<InlineBoxSpec> boxes;
  BreakInputs breaks;
  // The number of each run among the text's spans (its brush), when the runs are some of them.
  std::vector<std::uint32_t> run_numbers;
  // The paragraphs an edit reached, for a build that keeps the others of the layout before.
  const ParagraphEdit* edit = nullptr;
  std::optional<bool> ascii;
};

// None when a build of an edited text has to be of the whole text.
std::optional<TextLayout> build_layout(TextCx& cx, const BuildInputs& in) {
  const TextStyle& style = *in.style;
  auto len = static_cast<std::uint32_t>(in.text.size());
  ParaBuilder b{std::string(in.text), in.scale};
  // The defaults with lists are written into the builder's kept ones, which keep their
  // capacity; a kept stack equal to this one is shared again.
  prop::FontStack& stack = b.next_default<prop::FontStack>();
  if (!stack.stack || *stack.stack != in.base_stack) stack.stack = std::make_shared<const Stack>(in.base_stack);
  if (!cx.language.empty()) b.next_default<prop::Locale>().tag = cx.language;
  b.push_default(prop::Size{style.font_size});
  b.push_default(prop::Weight{style.weight});
  if (style.italic) b.push_default(prop::Italic{true});
  if (!in.features.empty()) b.next_default<prop::Features>().list = in.features;
  if (!in.base_variations.empty()) b.next_default<prop::Variations>().list = in.base_variations;
  b.push_default(prop::LineHeightAbsolute{style.resolved_line_height()});
  if (in.edit_flag) b.push_default(prop::BreakAnywhere{true});
  if (in.base_letter_spacing != 0) b.push_default(prop::LetterSpacing{in.base_letter_spacing});
  std::shared_ptr<const Stack> mono;  // made for the first code span
  for (std::size_t n = 0; n < in.runs.size(); ++n) {
    const TextSpan& r = in.runs[n];
    std::uint32_t s = std::min(r.start, len), e = std::min(r.end, len);
    const std::size_t number = in.run_numbers.empty() ? n : in.run_numbers[n];
    b.push(prop::Brush{static_cast<std::uint16_t>(number + 1)}, s, e);
    if (r.code) {
      if (!mono) mono = std::make_shared<const Stack>(in.mono_stack);
      b.push(prop::FontStack{mono}, s, e);
      b.push(prop::Features{in.features_no_liga}, s, e);
    }
    if (r.weight) b.push(prop::Weight{*r.weight}, s, e);
    if (r.italic) b.push(prop::Italic{true}, s, e);
    if (r.size) {
      b.push(prop::Size{*r.size}, s, e);
      if (style.font_size > 0) b.push(prop::LineHeightRelative{style.resolved_line_height() / style.font_size}, s, e);
    }
    if (n < in.run_variations.size() && !in.run_variations[n].empty())
      b.push(prop::Variations{in.run_variations[n]}, s, e);
    if (n < in.span_spacing.size() && in.span_spacing[n]) b.push(prop::LetterSpacing{*in.span_spacing[n]}, s, e);
  }
  for (const auto& sp : in.specials) {
    b.push(prop::FontStack{std::make_shared<const Stack>(sp.stack)}, std::min(sp.start, len), std::min(sp.end, len));
  }
  for (const auto& t : in.tracking) b.push(prop::LetterSpacing{t.value}, std::min(t.start, len), std::min(t.end, len));
  for (const auto& t : in.tabs) b.push(prop::WordSpacing{t.extra}, std::min(t.start, len), std::min(t.end, len));
  for (const auto& box : in.boxes) b.push_inline_box(box);
  b.set_last_resort(cx.emoji_family, cx.symbol_emoji_families);
  b.set_secret(in.secret);
  b.set_storage(&cx.layout_storage);
  // A secret text neither reads nor leaves shaped paragraphs.
  if (in.ascii) b.set_ascii(*in.ascii);
  std::vector<ParaReuse::Source> sources;
  if (in.edit) {
    std::optional<TextLayout> out = b.rebuild(cx.collection, cx.para_reuse, *in.edit, &sources);
    if (!out) return std::nullopt;
    // The line breaker reads how many boxes the whole text has.
    BreakInputs breaks = in.breaks;
    breaks.boxes = out->boxes;
    line_break(breaks, *out, sources);
    return out;
  }
  TextLayout out = b.build(cx.collection, in.secret ? nullptr : &cx.para_reuse, &sources);
  out.secret = in.secret;
  line_break(in.breaks, out, sources);
  return out;
}

std::vector<Feature> without_trak(const std::vector<Feature>& f) {
  std::vector<Feature> out;
  for (const auto& x : f) {
    if (x.tag != tag("trak")) out.push_back(x);
  }
  return out;
}

std::vector<Feature> set_features(std::vector<Feature> f,
                                  std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> values) {
  f.reserve(f.size() + values.size());
  for (const auto& value : values) {
    std::uint32_t t = value.first;
    std::erase_if(f, [t](const Feature& x) { return x.tag == t; });
    f.push_back({t, value.second});
  }
  return f;
}

}  // namespace

void set_text_language(std::string tag_text) {
  std::lock_guard lock(language_mutex);
  language_record = std::move(tag_text);
  language_generation.fetch_add(1, std::memory_order_release);
}

std::vector<Variation> font_variations(const TextStyle& style, float size) {
  std::vector<Variation> out;
  font_variations(style, size, out);
  return out;
}

void font_variations(const TextStyle& style, float size, std::vector<Variation>& out) {
  out.assign(style.variations.begin(), style.variations.end());
  auto opsz = tag("opsz");
  if (style.optical_size.mode == OpticalSizeMode::automatic) {
    bool has = std::any_of(out.begin(), out.end(), [&](const Variation& v) { return v.tag == opsz; });
    if (!has && size > 0 && std::isfinite(size)) out.push_back({opsz, size});
  } else if (style.optical_size.mode == OpticalSizeMode::fixed) {
    std::erase_if(out, [&](const Variation& v) { return v.tag == opsz; });
    float v = style.optical_size.value;
    if (v > 0 && std::isfinite(v)) out.push_back({opsz, v});
  }
}

std::vector<FamilyId> monospace_stack(TextCx& cx) {
  std::vector<FamilyId> out;
  family_part(cx, FamilyKind::Mono, "", out);
  append_fallbacks(cx, out);
  return out;
}

std::vector<FamilyId> base_stack(TextCx& cx, FamilyKind kind, std::string_view name) {
  std::vector<FamilyId> out;
  base_stack(cx, kind, name, out);
  return out;
}

void base_stack(TextCx& cx, FamilyKind kind, std::string_view name, std::vector<FamilyId>& out) {
  out.clear();
  family_part(cx, kind, name, out);
  append_fallbacks(cx, out);
}

PrimaryFont primary_font(TextCx& cx, FamilyKind kind, std::string_view name, bool italic, float weight) {
  std::uint64_t key = selection_key(kind, name, weight, italic);
  if (auto it = cx.primary_fonts.find(key); it != cx.primary_fonts.end()) return it->second;
  PrimaryFont pf;
  auto stack = base_stack(cx, kind, name);
  pf.face = cx.collection.query(stack, weight, italic);
  if (pf.face) pf.track = trak::tracking(cx.track_cache, pf.face->blob().span(), pf.face->index());
  cx.primary_fonts.emplace(key, pf);
  return pf;
}

std::vector<Variation> hidden_axis_values(TextCx& cx, FamilyKind kind, std::string_view name, bool italic,
                                          float weight) {
  std::uint64_t key = selection_key(kind, name, weight, italic);
  if (auto it = cx.hidden_axis_cache.find(key); it != cx.hidden_axis_cache.end()) return it->second;
  std::vector<Variation> values;
  PrimaryFont pf = primary_font(cx, kind, name, italic, weight);
  if (pf.face) values = hidden_axes::apply(pf.face->blob().span(), pf.face->index(), weight);
  cx.hidden_axis_cache.emplace(key, values);
  return values;
}

std::vector<SpanSpacing> span_letter_spacing(TextCx& cx, std::span<const TextSpan> spans, const TextStyle& style,
                                             float scale, float base) {
  bool on = tracking_switch(style);
  std::vector<SpanSpacing> out;
  for (const auto& r : spans) {
    if (!(r.code || r.italic || r.weight || r.size)) {
      out.push_back({base, false});
      continue;
    }
    bool italic = r.italic || style.italic;
    float weight = r.weight.value_or(style.weight);
    PrimaryFont pf = r.code ? primary_font(cx, FamilyKind::Mono, "", italic, weight)
                            : primary_font(cx, style.family_kind, style.family_name, italic, weight);
    float size = r.size.value_or(style.font_size);
    float v = style.letter_spacing;
    if (pf.face) v += track_pixels(pf, on, size * scale, track_point_size(style, size)) / scale;
    out.push_back({v, v != base});
  }
  return out;
}

std::vector<std::vector<Variation>> span_axis_values(TextCx& cx, std::span<const TextSpan> spans,
                                                     const TextStyle& style) {
  std::vector<std::vector<Variation>> out;
  for (const auto& r : spans) {
    bool italic = r.italic || style.italic;
    float weight = r.weight.value_or(style.weight);
    out.push_back(r.code ? hidden_axis_values(cx, FamilyKind::Mono, "", italic, weight)
                         : hidden_axis_values(cx, style.family_kind, style.family_name, italic, weight));
  }
  return out;
}

namespace {
base::Rc<TextLayout> layout_untimed(TextCx& cx, const LayoutRequest& req);
}  // namespace

namespace {

// Reports one layout call to the frame's text phase and trace.
void report_layout(TextCx& cx, std::chrono::steady_clock::time_point start, const TextLayout& out, bool full,
                   bool rewrap, bool cacheable, std::size_t bytes) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (cx.text_phase) cx.text_phase(elapsed);
  if (cx.span_sink) {
    TraceSpan span{"text.layout", start, elapsed, {}};
    // A secret text's length is not recorded.
    if (cacheable) span.fields.emplace_back("bytes", bytes);
    span.fields.emplace_back("lines", out.line_count());
    span.fields.emplace_back("full", full ? 1 : 0);
    span.fields.emplace_back("rewrap", rewrap ? 1 : 0);
    span.fields.emplace_back("cacheable", cacheable ? 1 : 0);
    cx.span_sink(span);
  }
}

// The full layout key hashed over the content key, wrap, width, alignment and the
// blocks when some paragraph's kind is set; out of line, so that the common key below
// stays a compare.
[[gnu::noinline]] std::uint64_t hashed_layout_key(std::uint64_t content_key, std::span<const BlockKind> blocks,
                                                  std::uint32_t wrap, float max_width, LineAlign alignment) {
  const bool has_blocks = std::any_of(blocks.begin(), blocks.end(), [](const BlockKind& b) { return b.kind != 0; });
  return layout_key(content_key, wrap, max_width, alignment, has_blocks ? &blocks : nullptr);
}

// The full layout key of a content key.
std::uint64_t full_layout_key(std::uint64_t content_key, std::span<const BlockKind> blocks, std::uint32_t wrap,
                              float max_width, LineAlign alignment) {
  // The common single start-aligned line of plain text is found by its content key.
  if (wrap == 0 && alignment == LineAlign::Start && blocks.empty()) return content_key;
  return hashed_layout_key(content_key, blocks, wrap, max_width, alignment);
}

// Points the content index at `entry`, the layout under `full_key`; the layout it
// pointed at before is no longer its content's latest.
[[gnu::noinline]] void point_index(TextCx& cx, std::uint64_t content_key, std::uint64_t full_key,
                                   CacheEntry<TextLayout>& entry) {
  const auto index = cx.latest_layouts.find(content_key);
  if (index == cx.latest_layouts.end()) {
    layout_cache::put(cx.latest_layouts, content_key, full_key, cx.spare_index_nodes);
  } else if (index->second != full_key) {
    if (const auto before = cx.layouts.find(index->second); before != cx.layouts.end()) before->second.latest = false;
    index->second = full_key;
  }
  entry.latest = true;
}

// Makes `entry` its content's latest layout: a hit on the latest writes nothing.
void make_latest(TextCx& cx, std::uint64_t content_key, std::uint64_t full_key, CacheEntry<TextLayout>& entry) {
  if (!entry.latest) point_index(cx, content_key, full_key, entry);
}

// The exact hit of the cache protocol: the entry is stamped with the frame and
// becomes the content's latest layout.
const base::Rc<TextLayout>* exact_hit(TextCx& cx, std::uint64_t content_key, std::uint64_t full_key) {
  const auto it = cx.layouts.find(full_key);
  if (it == cx.layouts.end()) return nullptr;
  it->second.last_used = cx.text_frame;
  make_latest(cx, content_key, full_key, it->second);
  return &it->second.value;
}

}  // namespace

base::Rc<TextLayout> layout(TextCx& cx, const LayoutRequest& req) {
  if (!cx.text_phase && !cx.span_sink) return layout_untimed(cx, req);
  const std::uint32_t full = cx.full_layouts, rewraps = cx.rewraps;
  const auto start = std::chrono::steady_clock::now();
  auto out = layout_untimed(cx, req);
  report_layout(cx, start, *out, cx.full_layouts != full, cx.rewraps != rewraps, req.cacheable, req.text.size());
  return out;
}

const base::Rc<TextLayout>* cached_layout(TextCx& cx, const LayoutLookup& lookup) {
  const bool timed = cx.text_phase || cx.span_sink;
  const auto start = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  sync_language(cx);
  const std::uint64_t full_key =
      full_layout_key(lookup.content_key, lookup.blocks, lookup.wrap, lookup.max_width, lookup.alignment);
  const base::Rc<TextLayout>* hit = exact_hit(cx, lookup.content_key, full_key);
  if (hit != nullptr && timed) report_layout(cx, start, **hit, false, false, true, lookup.text_bytes);
  return hit;
}

namespace {

// The boxes of the inline objects `which` (every object when none), two per valid object.
std::vector<InlineBoxSpec> object_boxes(std::string_view text, std::span<const InlineObject> objects,
                                        const std::vector<std::uint32_t>* which, const TextStyle& style, float scale) {
  std::vector<InlineBoxSpec> boxes;
  const float s = style.font_size;
  const float gap = std::max(0.12f * s, 1.5f), padding = std::max(0.36f * s, 3.0f);
  const float icon = std::round(0.95f * s), icon_gap = std::max(0.22f * s, 2.0f);
  const auto px = [&](float w) {
    const float v = std::round(w * scale);
    return std::clamp(v, 0.0f, 4294967295.0f);
  };
  const auto boundary = [&](std::uint32_t at) {
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
  };
  const auto add = [&](std::size_t i) {
    const InlineObject& o = objects[i];
    if (!(o.start < o.end) || o.end > text.size() || !boundary(o.start) || !boundary(o.end)) return;
    if (std::memchr(text.data() + o.start, '\n', o.end - o.start)) return;
    float lead, trail;
    if (o.label) {
      lead = o.label->width + o.label->extra;
      trail = 0;
    } else {
      lead = (o.leading_icon ? icon + icon_gap : 0.0f) + gap + padding;
      trail = gap + padding;
    }
    const auto object = static_cast<std::uint32_t>(i);
    boxes.push_back({.object = object, .edge = BoxEdge::leading, .index = o.start, .width = px(lead)});
    boxes.push_back({.object = object, .edge = BoxEdge::trailing, .index = o.end, .width = px(trail)});
  };
  if (which) {
    for (const std::uint32_t i : *which) add(i);
  } else {
    for (std::size_t i = 0; i < objects.size(); ++i) add(i);
  }
  return boxes;
}

// The style's letter spacing with the primary font's tracking, and whether tracking is on.
struct BaseSpacing {
  bool on = true;
  float value = 0;
};
BaseSpacing base_spacing(TextCx& cx, const TextStyle& style, float scale) {
  const bool on = tracking_switch(style);
  const PrimaryFont pf = primary_font(cx, style.family_kind, style.family_name, style.italic, style.weight);
  float value = style.letter_spacing;
  if (pf.face) value += track_pixels(pf, on, style.font_size * scale, track_point_size(style, style.font_size)) / scale;
  return {.on = on, .value = value};
}

// Fills the style-wide inputs of a build and those of its runs; the spans with a letter
// spacing of their own that is not zero are counted.
std::uint32_t style_inputs(TextCx& cx, BuildInputs& in, const TextStyle& style, float scale, float base_ls) {
  base_stack(cx, style.family_kind, style.family_name, in.base_stack);
  in.base_letter_spacing = base_ls;
  std::uint32_t spaced = 0;
  for (const auto& sp : span_letter_spacing(cx, in.runs, style, scale, base_ls)) {
    in.span_spacing.push_back(sp.own ? std::optional<float>(sp.value) : std::nullopt);
    if (sp.own && sp.value != 0) ++spaced;
  }
  auto base_hidden = hidden_axis_values(cx, style.family_kind, style.family_name, style.italic, style.weight);
  font_variations(style, style.font_size, in.base_variations);
  in.base_variations.insert(in.base_variations.end(), base_hidden.begin(), base_hidden.end());
  auto span_axes = span_axis_values(cx, in.runs, style);
  for (std::size_t n = 0; n < in.runs.size(); ++n) {
    const TextSpan& r = in.runs[n];
    std::vector<Variation> v;
    if ((r.size && style.optical_size.mode == OpticalSizeMode::automatic) || span_axes[n] != base_hidden) {
      v = font_variations(style, r.size.value_or(style.font_size));
      v.insert(v.end(), span_axes[n].begin(), span_axes[n].end());
    }
    in.run_variations.push_back(std::move(v));
  }
  if (std::any_of(in.runs.begin(), in.runs.end(), [](const TextSpan& r) { return r.code; }) && in.mono_stack.empty()) {
    in.mono_stack = monospace_stack(cx);
  }
  return spaced;
}

// Features: monospace text never ligates; tracking-only spacing keeps the standard ligatures.
// The features without ligatures are made only for a text that reads them (monospace, or
// with a code run): most texts are neither.
void text_features(BuildInputs& in, const TextStyle& style, float base_ls, bool any_spacing) {
  const bool mono = style.monospace_kind();
  const bool code = std::any_of(in.runs.begin(), in.runs.end(), [](const TextSpan& r) { return r.code; });
  if (mono || code) {
    auto no_liga = set_features(without_trak(style.features),
                                {{tag("liga"), 0}, {tag("clig"), 0}, {tag("calt"), 0}, {tag("dlig"), 0}});
    if (mono) in.features = no_liga;
    if (code) in.features_no_liga = std::move(no_liga);
  }
  if (mono) return;
  if (style.letter_spacing == 0 && (base_ls != 0 || any_spacing)) {
    in.features = set_features(without_trak(style.features), {{tag("liga"), 1}, {tag("clig"), 1}});
  } else {
    in.features = without_trak(style.features);
  }
}

// Per-run tracking: the spacing each glyph run's font wants, for the segments [first, end)
// of a built layout, and whether some run got another than it was built with.
struct RunTracking {
  std::vector<Spacing> records;
  bool differs = false;
};
// The same into `out`, whose earlier records are dropped (their capacity kept).
void run_tracking(TextCx& cx, const BuildInputs& in, const TextLayout& built, float base_ls, bool on, std::size_t first,
                  std::size_t end, RunTracking& out) {
  const TextStyle& style = *in.style;
  out.records.clear();
  out.differs = false;
  // The spans with a spacing of their own, in span order (most texts have none): a run
  // looks only at those, not at every span of a text with thousands.
  std::vector<std::size_t> spaced;
  for (std::size_t n = 0; n < in.runs.size(); ++n) {
    if (in.span_spacing[n]) spaced.push_back(n);
  }
  // Runs of one face share its table: a long text looks each face up once.
  const Face* table_face = nullptr;
  std::shared_ptr<const trak::TrackTable> face_table;
  // Runs of one face and size share their spacing too: worked out once for a row of them.
  const Face* spaced_face = nullptr;
  float spaced_size = 0, face_spacing = style.letter_spacing;
  for (std::size_t si = first; si < end; ++si) {
    const Segment& segment = built.segments()[si];
    for (const BrokenLine& line : segment.lines->lines) {
      for (const GlyphRun& local : line.runs) {
        const GlyphRun g = placed(local, segment.at);
        const ShapedRun& r = segment.shaped->runs[local.run];
        float v = style.letter_spacing;
        if (r.font.face && on) {
          if (r.font.face != spaced_face || r.font.size != spaced_size) {
            if (r.font.face != table_face) {
              table_face = r.font.face;
              face_table = trak::tracking(cx.track_cache, r.font.face->blob().span(), r.font.face->index());
            }
            face_spacing = style.letter_spacing;
            float pt = track_point_size(style, r.font.size / in.scale);
            if (face_table) face_spacing += trak::spacing_at(*face_table, 1, r.font.size, pt).pixels / in.scale;
            spaced_face = r.font.face;
            spaced_size = r.font.size;
          }
          v = face_spacing;
        }
        float built_with = base_ls;
        for (const std::size_t n : spaced) {
          if (in.runs[n].start <= g.text_start && g.text_start < in.runs[n].end) built_with = *in.span_spacing[n];
        }
        if (std::fabs(v - built_with) > 0.0001f) out.differs = true;
        if (!out.records.empty() && out.records.back().end == g.text_start && out.records.back().value == v) {
          out.records.back().end = g.text_end;
        } else {
          out.records.push_back({g.text_start, g.text_end, v});
        }
      }
    }
  }
}

RunTracking run_tracking(TextCx& cx, const BuildInputs& in, const TextLayout& built, float base_ls, bool on,
                         std::size_t first, std::size_t end) {
  RunTracking out;
  run_tracking(cx, in, built, base_ls, on, first, end, out);
  return out;
}

// The inputs of a text's build and its tracking records, which a build of a text that is
// not secret takes from the thread's, kept with their capacity.
struct FreshScratch {
  BuildInputs in;
  RunTracking tracking;

  // Empties the inputs for the next build as the lent object comes back (a fresh one is
  // empty already); a list grown past `kKeep` by a long text is freed.
  static constexpr std::size_t kKeep = 4096;
  void trim() {
    BuildInputs fresh;
    const auto keep = [](auto& from, auto& to) {
      if (from.capacity() > kKeep) return;
      from.clear();
      to.swap(from);
    };
    keep(in.base_stack, fresh.base_stack);
    keep(in.mono_stack, fresh.mono_stack);
    keep(in.span_spacing, fresh.span_spacing);
    keep(in.features, fresh.features);
    keep(in.features_no_liga, fresh.features_no_liga);
    keep(in.base_variations, fresh.base_variations);
    keep(in.run_variations, fresh.run_variations);
    keep(in.runs, fresh.runs);
    keep(in.specials, fresh.specials);
    keep(in.tracking, fresh.tracking);
    keep(in.tabs, fresh.tabs);
    keep(in.boxes, fresh.boxes);
    // The line breaker's box and block lists are views of the caller's: nothing to keep.
    keep(in.run_numbers, fresh.run_numbers);
    in = std::move(fresh);
    if (tracking.records.capacity() > kKeep) tracking.records = {};
    tracking.records.clear();
    tracking.differs = false;
  }
};

// What the spans of a text are resolved with besides the fonts: its style, scale and flag.
std::uint64_t basis_settings(const TextStyle& style, float scale, std::uint8_t edit_flag) {
  return style_key({}, {}, style, scale, edit_flag, 0);
}

// The layout of a text built whole (a paragraph at a time where it has several, copying the
// paragraphs living layouts shaped).
TextLayout full_layout(TextCx& cx, const LayoutRequest& req, std::uint64_t content_key, const TextStyle& style,
                       const BreakInputs& breaks_in) {
  std::string text(req.text);
  auto tabs = expand_tabs(cx, text, req.spans, style, req.scale);
  bool ascii = is_ascii(text);
  std::vector<ScriptRun> special_runs = ascii ? std::vector<ScriptRun>() : script_runs(text);
  std::vector<InlineBoxSpec> boxes = object_boxes(text, req.inline_objects, nullptr, style, req.scale);
  BreakInputs breaks = breaks_in;
  breaks.boxes = boxes;
  if (!ascii) register_scripts(cx, text);

  // Letter spacing: the style's own plus the primary font's tracking.
  const BaseSpacing spacing = base_spacing(cx, style, req.scale);
  const float base_ls = spacing.value;

  Lent<FreshScratch> lent(req.cacheable);
  FreshScratch& scratch = lent.get();
  BuildInputs& in = scratch.in;
  in.text = text;
  in.scale = req.scale;
  in.style = &style;
  in.edit_flag = req.edit_flag;
  in.secret = !req.cacheable;
  in.ascii = ascii;
  in.runs.assign(req.spans.begin(), req.spans.end());
  const std::uint32_t spaced_spans = style_inputs(cx, in, style, req.scale, base_ls);
  text_features(in, style, base_ls, spaced_spans > 0);
  // Emoji and mathematical ranges with their combined stacks, built at most once each.
  if (!special_runs.empty()) {
    std::optional<std::vector<FamilyId>> stacks[4];
    for (const auto& sr : special_runs) {
      bool code = std::any_of(in.runs.begin(), in.runs.end(),
                              [&](const TextSpan& r) { return r.code && r.start <= sr.start && sr.start < r.end; });
      if (!code && style.monospace_kind()) code = true;
      int which = (sr.is_emoji ? 2 : 0) + (code ? 1 : 0);
      if (!stacks[which]) {
        std::vector<FamilyId> first;
        if (sr.is_emoji) {
          if (cx.emoji_family) first.push_back(*cx.emoji_family);
        } else if (cx.symbol_stack) {
          first = *cx.symbol_stack;
        }
        if (first.empty()) {
          stacks[which] = std::vector<FamilyId>();
        } else {
          if (code && in.mono_stack.empty()) in.mono_stack = monospace_stack(cx);
          append_unique(first, code ? in.mono_stack : in.base_stack);
          stacks[which] = std::move(first);
        }
      }
      in.specials.push_back({sr.start, sr.end, *stacks[which]});
    }
  }
  for (const auto& t : tabs) in.tabs.push_back(t);
  in.boxes = boxes;
  in.breaks = breaks;
  TextLayout built = *build_layout(cx, in);

  // Per-run tracking: a second build when a run's font wants other spacing than it got.
  bool tracked = false;
  if (built.line_count() != 0) {
    RunTracking& tracking = scratch.tracking;
    run_tracking(cx, in, built, base_ls, spacing.on, 0, built.segments().size(), tracking);
    if (tracking.differs) {
      in.tracking.assign(tracking.records.begin(), tracking.records.end());
      // Assignment frees the first build's text without running its destructor; the lists
      // of a text that is not secret go to the second build.
      if (req.cacheable) {
        layout_storage::keep(cx.layout_storage, std::move(built));
      } else {
        wipe(built.text);
      }
      built = *build_layout(cx, in);
      tracked = true;
    }
  }
  // A text of ASCII paragraphs without tabs keeps what it was built from, for the build
  // after an edit to keep the paragraphs the edit left alone.
  if (req.cacheable && ascii && !tracked && !built.pieces.empty() && req.text.find('\t') == std::string_view::npos) {
    built.basis =
        std::make_shared<const LayoutBasis>(layout_basis(span_shapes(req.spans), req.inline_objects, spaced_spans,
                                                         basis_settings(style, req.scale, req.edit_flag), content_key));
  }
  // The substituted copy may hold a secret text: clear it before it is freed.
  wipe(text);
  return built;
}

// The layout of an edited text built from a living layout of the text before it: only the
// paragraphs the edit reached are built again (and only their spans and pills visited);
// the others are kept, moved to their new place. None when no such layout serves, or
// when the build has to be of the whole text (it then equals this one field by field).
// `kept` receives where its pieces came from, for the reuse record.
std::optional<TextLayout> edited_layout(TextCx& cx, const LayoutRequest& req, std::uint64_t content_key,
                                        const TextStyle& style, const BreakInputs& breaks_in,
                                        ParaReuse::EditedPieces& kept) {
  if (req.text.find('\n') == std::string_view::npos) return std::nullopt;
  std::vector<SpanShape> shapes;
  const std::uint64_t settings = basis_settings(style, req.scale, req.edit_flag);
  for (const base::Rc<TextLayout>& before : cx.para_reuse.recent()) {
    if (!before->basis || before->secret || before->basis->settings != settings) continue;
    if (shapes.size() != req.spans.size()) shapes = span_shapes(req.spans);
    std::optional<TextEdit> edit = find_edit(before, req.text, shapes, req.inline_objects, req.change);
    if (!edit) continue;
    const BaseSpacing spacing = base_spacing(cx, style, req.scale);
    const float base_ls = spacing.value;
    BuildInputs in;
    in.text = req.text;
    in.scale = req.scale;
    in.style = &style;
    in.edit_flag = req.edit_flag;
    in.ascii = true;
    in.edit = &edit->paragraphs;
    in.runs.reserve(edit->spans.size());
    for (const std::uint32_t i : edit->spans) in.runs.push_back(req.spans[i]);
    in.run_numbers = edit->spans;
    style_inputs(cx, in, style, req.scale, base_ls);
    // The features read whether any span of the whole text has a spacing of its own.
    const auto spaced_in = [&](std::span<const TextSpan> spans) {
      std::uint32_t count = 0;
      for (const auto& sp : span_letter_spacing(cx, spans, style, req.scale, base_ls)) {
        if (sp.own && sp.value != 0) ++count;
      }
      return count;
    };
    std::vector<TextSpan> changed, replaced;
    for (const std::uint32_t i : edit->changed_spans) changed.push_back(req.spans[i]);
    for (const SpanShape& s : edit->replaced_spans) replaced.push_back(shaped_span(s));
    const std::uint32_t spaced_spans = before->basis->spaced_spans + spaced_in(changed) - spaced_in(replaced);
    text_features(in, style, base_ls, spaced_spans > 0);
    in.boxes = object_boxes(req.text, req.inline_objects, &edit->objects, style, req.scale);
    in.breaks = breaks_in;
    std::optional<TextLayout> built = build_layout(cx, in);
    if (!built) return std::nullopt;
    // The kept paragraphs wanted no other spacing before: only the rebuilt ones are asked.
    const std::vector<ParaPiece>& pieces = built->pieces;
    const auto piece_at = [&](std::uint32_t byte) {
      return static_cast<std::size_t>(
          std::lower_bound(pieces.begin(), pieces.end(), byte,
                           [](const ParaPiece& p, std::uint32_t v) { return p.text_start < v; }) -
          pieces.begin());
    };
    const std::size_t from = piece_at(edit->paragraphs.from);
    const std::size_t rebuilt_end = edit->paragraphs.to_end ? pieces.size() : piece_at(edit->paragraphs.to);
    if (built->line_count() != 0 && run_tracking(cx, in, *built, base_ls, spacing.on, from, rebuilt_end).differs) {
      return std::nullopt;
    }
    built->basis = std::make_shared<const LayoutBasis>(
        layout_basis(std::move(shapes), req.inline_objects, spaced_spans, settings, content_key));
    const auto kept_after = static_cast<std::uint32_t>(before->pieces.size() - (pieces.size() - rebuilt_end));
    kept = {.before = before,
            .first = static_cast<std::uint32_t>(from),
            .rebuilt_end = static_cast<std::uint32_t>(rebuilt_end),
            .after = kept_after};
    ++cx.edited_layouts;
    return built;
  }
  return std::nullopt;
}

base::Rc<TextLayout> layout_untimed(TextCx& cx, const LayoutRequest& req) {
  static const TextStyle default_style;
  const TextStyle& style = req.style ? *req.style : default_style;
  sync_language(cx);
  bool has_blocks = std::any_of(req.blocks.begin(), req.blocks.end(), [](const BlockKind& b) { return b.kind != 0; });
  std::uint64_t content_key =
      req.key_given ? req.content_key
                    : cache_key(req.text, req.spans, style, req.scale, req.edit_flag, 0, req.inline_objects);
  std::uint64_t full_key = full_layout_key(content_key, req.blocks, req.wrap, req.max_width, req.alignment);
  BreakInputs breaks;
  breaks.has_blocks = has_blocks;
  breaks.blocks = req.blocks;
  breaks.font_size = style.font_size;
  breaks.scale = req.scale;
  breaks.wrap = req.wrap;
  breaks.max_width = req.max_width;
  breaks.storage = req.cacheable ? &cx.layout_storage : nullptr;

  if (req.cacheable) {
    if (const base::Rc<TextLayout>* hit = exact_hit(cx, content_key, full_key)) return *hit;
    if (auto idx = cx.latest_layouts.find(content_key); idx != cx.latest_layouts.end()) {
      if (auto old = cx.layouts.find(idx->second); old != cx.layouts.end()) {
        ++cx.rewraps;
        // The shaped layout is broken again at the new width. An entry not used this
        // frame gives its record up, so a layout nobody else holds is re-broken in
        // place; one still held or observed elsewhere is left as it is (copied or
        // moved out by make_mut).
        const std::uint32_t cost = old->second.cost;
        base::Rc<TextLayout> record = old->second.value;
        if (old->second.last_used != cx.text_frame) layout_cache::remove(cx.layouts, old, cx.spare_layout_nodes);
        if (record.use_count() > 1) {
          // The copy takes the shaping only (its blocks shared): its lines are broken again at once.
          TextLayout shaped;
          const TextLayout& held = *record;
          shaped.secret = held.secret;
          shaped.text = held.text;
          shaped.scale = held.scale;
          shaped.boxes = held.boxes;
          shaped.rtl = held.rtl;
          shaped.default_ascent = held.default_ascent;
          shaped.default_descent = held.default_descent;
          shaped.default_line_height = held.default_line_height;
          shaped.pieces = held.pieces;
          shaped.pieces_are_paragraphs = held.pieces_are_paragraphs;
          shaped.shared_key = held.shared_key;
          shaped.basis = held.basis;
          for (const Segment& s : held.segments()) {
            shaped.segments_mut().push_back(
                {.shaped = s.shaped, .lines = {}, .at = s.at, .paragraph = s.paragraph, .brush_base = s.brush_base});
          }
          record = base::Rc<TextLayout>::make(std::move(shaped));
        }
        TextLayout& rebroken = record.make_mut();
        breaks.boxes = rebroken.boxes;
        line_break(breaks, rebroken);
        align(rebroken, req.alignment);
        // The paragraphs are found in the layout most recently broken.
        if (!rebroken.pieces.empty()) cx.para_reuse.record(record);
        auto& entry =
            layout_cache::put(cx.layouts, full_key, CacheEntry<TextLayout>{record, content_key, cx.text_frame, cost},
                              cx.spare_layout_nodes);
        make_latest(cx, content_key, full_key, entry);
        return record;
      }
    }
    ++cx.full_layouts;
  }

  ParaReuse::EditedPieces kept;
  std::optional<TextLayout> edited =
      req.cacheable ? edited_layout(cx, req, content_key, style, breaks, kept) : std::nullopt;
  TextLayout built = edited ? std::move(*edited) : full_layout(cx, req, content_key, style, breaks);
  align(built, req.alignment);
  built.secret = !req.cacheable;
  const std::uint32_t cost = text_cost(req.text.size());
  auto shared = base::Rc<TextLayout>::make(std::move(built));
  if (edited) {
    // The paragraphs it kept are found where they were; their lines' glyphs too.
    cx.para_reuse.record_edit(shared, kept);
    note_edited_layout(cx, shared, kept);
  } else if (!shared->pieces.empty()) {
    cx.para_reuse.record(shared);
  }
  if (req.cacheable) {
    auto& entry = layout_cache::put(
        cx.layouts, full_key, CacheEntry<TextLayout>{shared, content_key, cx.text_frame, cost}, cx.spare_layout_nodes);
    make_latest(cx, content_key, full_key, entry);
  }
  return shared;
}
}  // namespace

base::Rc<TextLayout> layout_plain(TextCx& cx, std::string_view text, std::span<const TextSpan> spans,
                                  const TextStyle& style, std::uint32_t wrap, float scale, float max_width) {
  LayoutRequest r;
  r.text = text;
  r.spans = spans;
  r.style = &style;
  r.wrap = wrap;
  r.scale = scale;
  r.max_width = max_width;
  return layout(cx, r);
}

base::Rc<TextLayout> layout_label(TextCx& cx, std::string_view text, const TextStyle& style, float scale) {
  std::uint64_t key = cache_key(text, {}, style, scale, 0, 0, {});
  LayoutRequest r;
  r.key_given = true;
  r.content_key = key;
  r.text = text;
  r.style = &style;
  r.scale = scale;
  auto out = layout(cx, r);
  const auto [entry, inserted] =
      cx.layouts.try_emplace(key, CacheEntry<TextLayout>{out, key, cx.text_frame, text_cost(text.size())});
  make_latest(cx, key, key, entry->second);
  return out;
}

std::uint64_t current_layout_epoch(TextCx& cx) {
  sync_language(cx);
  return cx.layout_epoch;
}

void end_frame(TextCx& cx) {
  std::uint32_t f = cx.text_frame;
  if (!cx.stale_owners.empty()) {
    auto stale = [&](const auto& kv) { return kv.second.last_used != f && cx.stale_owners.contains(kv.second.owner); };
    std::erase_if(cx.layouts, stale);
    std::erase_if(cx.node_layouts, stale);
    std::erase_if(cx.fits, stale);
    cx.stale_owners.clear();
  }
  // The storage of the layouts dropped goes to the next builds.
  layout_cache::trim(cx.layouts, f, cx.trim_list, &cx.spare_layout_nodes, [&](base::Rc<TextLayout>& dropped) {
    layout_storage::keep(cx.layout_storage, std::move(dropped));
  });
  for (auto it = cx.latest_layouts.begin(); it != cx.latest_layouts.end();) {
    it = cx.layouts.contains(it->second) ? std::next(it)
                                         : layout_cache::remove(cx.latest_layouts, it, cx.spare_index_nodes);
  }
  layout_cache::trim(cx.node_layouts, f, cx.trim_list);
  layout_cache::trim(cx.strips, f, cx.trim_list);
  layout_cache::trim(cx.fits, f, cx.trim_list);
  cx.text_frame = f + 1;
}

void clear_caches(TextCx& cx) {
  ++cx.layout_epoch;
  cx.layouts.clear();
  cx.latest_layouts.clear();
  cx.stale_owners.clear();
  cx.node_layouts.clear();
  cx.strips.clear();
  cx.fits.clear();
  cx.para_reuse.clear();
  cx.primary_fonts.clear();
  cx.hidden_axis_cache.clear();
}

}  // namespace kelp::text
