#pragma once
// The per-thread text context: fonts and fallbacks, the text caches, the glyph atlas and
// the raster switches. One per UI thread; nothing in it is shared across threads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelp/text/atlas.h"
#include "kelp/text/collection.h"
#include "kelp/text/fonts.h"
#include "kelp/text/layout_cache.h"
#include "kelp/text/layout_storage.h"
#include "kelp/text/para.h"
#include "kelp/text/trace_span.h"
#include "kelp/text/trak.h"

namespace kelp::text {

// A laid-out text, shared by reference count and never changed once shared.
using TextLayout = ParaLayout;
struct ShapedStrip;
struct GlyphCacheEntry;
struct PaintState;

// A text shortened with an ellipsis to fit its box: its layout and the byte range of
// the original text that the ellipsis stands for.
struct FittedText {
  base::Rc<TextLayout> layout;
  std::uint32_t cut_start = 0, cut_end = 0;
};

struct PrimaryFont {
  const Face* face = nullptr;
  std::shared_ptr<const trak::TrackTable> track;
};

struct TextCx {
  // Creates the context's fonts: the application's font data (or the built-in Inter faces)
  // and the two configured family names.
  TextCx(const std::vector<std::vector<std::uint8_t>>& app_fonts, std::string first_family, std::string second_family);
  ~TextCx();
  TextCx(const TextCx&) = delete;
  TextCx& operator=(const TextCx&) = delete;

  // Fonts.
  FontCollection collection;
  fonts::LoadedFiles loaded;
  std::set<std::string> tried_families;
  std::string first_family, second_family;
  std::vector<FamilyId> own_families;
  std::vector<FamilyId> symbol_emoji_families;
  std::optional<FamilyId> emoji_family;
  std::optional<std::vector<FamilyId>> monospace;  // loaded on first need
  std::optional<std::vector<FamilyId>> symbol_stack;
  std::uint32_t registered_scripts = 0;

  // Caches of shaped text.
  std::uint32_t text_frame = 0;
  Cache<TextLayout> layouts;
  std::unordered_map<std::uint64_t, std::uint64_t> latest_layouts;
  Cache<TextLayout> node_layouts;
  Cache<ShapedStrip> strips;
  // Fitted texts by fit key; an entry's owner is the base key of the text it was cut from.
  Cache<FittedText> fits;
  // The frame-end trim's scratch, kept with its storage.
  layout_cache::TrimList trim_list;
  // The nodes of the layouts and index entries the trim dropped, for the next inserts.
  layout_cache::SpareNodes<Cache<TextLayout>> spare_layout_nodes;
  layout_cache::SpareNodes<std::unordered_map<std::uint64_t, std::uint64_t>> spare_index_nodes;
  std::unordered_set<std::uint64_t> stale_owners;
  // The lists of the layouts the trim dropped, for the next builds and line breaks.
  LayoutStorage layout_storage;
  // The shaping state of the layout builder: the shaped paragraphs of living layouts,
  // which the next build of an edited text copies instead of shaping them again.
  ParaReuse para_reuse;
  std::uint32_t full_layouts = 0;
  std::uint32_t rewraps = 0;
  // Full layouts of an edited text that kept the paragraphs of the layout before it the
  // edit left alone, visiting only the spans and pills of those it reached.
  std::uint32_t edited_layouts = 0;
  // Receives the time of each layout call for the frame's "text" phase; set by the
  // runtime while performance telemetry or tracing is on.
  std::function<void(std::chrono::nanoseconds)> text_phase;
  // Receives a "text.layout" span for each layout call; empty unless telemetry is on.
  SpanSink span_sink = span_sink_for_context();

  // The process language as last copied, with its generation.
  std::string language;
  std::uint64_t language_generation = 0;

  // Font lookups keyed by family selection, weight bits and italic.
  std::unordered_map<std::uint64_t, PrimaryFont> primary_fonts;
  std::unordered_map<std::uint64_t, std::vector<Variation>> hidden_axis_cache;
  trak::TrackCache track_cache;

  // Painting.
  GlyphAtlas atlas;
  std::vector<std::uint8_t> contrast_classes;
  std::vector<std::uint8_t> luminance_levels;
  bool darken = false, reemit_curves = false, hint = false;
  float pixel_offset_x = 0, pixel_offset_y = 0;
  bool adaptive_contrast = false;
  // The text rendering mode the switches above were last set for; 255: none yet.
  std::uint8_t render_mode = 255;
  std::uint64_t paint_frame = 0;
  std::uint64_t font_generation = 0;
  // Counts the times the layouts were dropped because what shapes them changed (the
  // fonts, the language): a layout kept outside the caches is current while it holds.
  std::uint64_t layout_epoch = 0;
  std::unique_ptr<PaintState> paint;
  // Families of the thread's font setting, put in front of the sans and monospace stacks.
  std::string applied_sans, applied_mono;

  std::uint8_t raster_flags() const {
    return static_cast<std::uint8_t>((darken ? 1 : 0) | (reemit_curves ? 2 : 0) | (hint ? 4 : 0));
  }
};

// The process-wide text language; contexts pick a change up at their next layout.
void set_text_language(std::string tag);

// The calling thread's font setting: the sans-serif and monospace family names.
// True when it differs from the one set before; only then do contexts reload.
bool set_thread_font_setting(std::string sans, std::string mono);
// Applies the thread's font setting to the context when it changed since the last call.
void sync_thread_generation(TextCx& cx);

// Sets the glyph switches for a text rendering mode: glyphs are hinted
// (snapped vertically) and their curves re-emitted at single precision in
// every mode; mode 0 darkens their stems, any other mode adapts their
// coverage to their colour instead. True when the mode changed.
bool set_render_mode(TextCx& cx, std::uint8_t mode);

}  // namespace kelp::text
