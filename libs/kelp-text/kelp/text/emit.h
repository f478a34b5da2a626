#pragma once
// Glyph emission: laid-out text becomes atlas slots and glyph quads, snapped to the pixel
// grid with a few subpixel phases; quads become kind-2 (or kind-7 colour) instances.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/rc.h"
#include "kelp/draw/instance.h"
#include "kelp/text/atlas.h"
#include "kelp/text/field_scrolls.h"
#include "kelp/text/glyph_cache.h"
#include "kelp/text/icon.h"
#include "kelp/text/para.h"
#include "kelp/text/style.h"

namespace kelp::text {

struct TextCx;
using TextLayout = ParaLayout;

struct GlyphQuad {
  float x = 0, y = 0, width = 0, height = 0;
  float u = 0, v = 0;
  std::int32_t text_index = 0;
  std::uint32_t image = 0;  // 0 atlas glyph, else 1 + colour image index
  std::uint16_t style = 0;
  friend bool operator==(const GlyphQuad&, const GlyphQuad&) = default;
};

struct EmitSlot {
  AtlasSlot slot;
  std::uint8_t offset_x = 0, offset_y = 0;
};
struct EmitBlank {
  std::uint8_t offset_x = 0, offset_y = 0;
};
struct EmitDone {};
using GlyphEmit = std::variant<EmitSlot, EmitBlank, EmitDone>;

struct Phases {
  std::int32_t pixel_x = 0, pixel_y = 0;
  std::uint8_t offset_x = 0, offset_y = 0;
  friend bool operator==(const Phases&, const Phases&) = default;
};

// The snapped pixel and subpixel phases of a pen position at a size.
Phases snap_position(float x, float y, float ppem, float pixel_offset_x, float pixel_offset_y);
// The number of horizontal phases at a size.
int phase_count(float ppem);

struct ColorGlyphKey {
  std::uint64_t font_key = 0;
  std::uint32_t font_index = 0, glyph_id = 0, ppem_bits = 0;
  std::uint64_t instance_key = 0;
  friend bool operator==(const ColorGlyphKey&, const ColorGlyphKey&) = default;
};
struct ColorGlyphKeyHash {
  std::size_t operator()(const ColorGlyphKey& k) const;
};
struct ColorGlyphEntry {
  std::uint32_t image = 0;  // 1-based into the image list
  std::int32_t left = 0, top = 0;
  std::uint32_t width = 0, height = 0;
  bool used = false;
};

struct LayoutGlyphCache;

// What painting drew from the context's frame caches, recorded while it painted: the
// atlas pages and areas and the layout glyph entries. Drawing the very same instances in
// a later frame marks the same use, so that trimming keeps what a fresh paint would.
struct TextUse {
  struct LayoutEntry {
    std::uint64_t key = 0;
    std::uint64_t serial = 0;  // the entry's making: an entry made anew holds another
    void* entry = nullptr;
  };
  AtlasUse atlas;
  std::uint64_t atlas_epoch = 0;
  std::array<LayoutEntry, 2> layouts{};
  std::uint32_t layout_count = 0;
  std::uint64_t layout_erasures = 0;  // the cache's erasures when `entry` was found
  std::uint32_t settings = 0;         // the raster switches, adaptive contrast and rendering mode
  std::uint64_t font_generation = 0;
  // False once it drew what is placed afresh in every frame (colour glyphs and icons),
  // drew without the layout cache past a changed entry or used more entries than held.
  bool reusable = true;
};

// The paint-side state of a text context.
struct PaintState {
  PaintState();
  ~PaintState();
  glyph_cache::ScalerContext scaler;
  std::unordered_map<ColorGlyphKey, ColorGlyphEntry, ColorGlyphKeyHash> color_glyphs;
  std::vector<glyph_cache::ColorImage> color_images;
  std::uint64_t color_bytes = 0;
  std::unique_ptr<LayoutGlyphCache> layout_glyphs;
  ColorIconCache color_icons;
  FieldScrolls field_scrolls;    // single-line fields' horizontal scrolls, kept by paint
  TextUse* recording = nullptr;  // while set, painting adds what it uses to it
  // The glyph quads of the text being painted, kept for the next so that painting a
  // text takes no heap block once the buffer has grown. Painters clear it before use.
  std::vector<GlyphQuad> quads;
};

GlyphEmit emit_glyph(TextCx& cx, const RunFont& font, std::uint32_t glyph_id, float scale, float x, float y,
                     std::int32_t text_index, std::vector<GlyphQuad>& glyphs);

// Every glyph of the lines meeting [visible_top, visible_bottom], through the layout cache.
// Letter and word spacing are part of the shaped advances, so `spacing_mode` only keeps
// the entries of callers that ask for it apart.
void draw_layout_glyphs(TextCx& cx, const base::Rc<TextLayout>& layout, float origin_x, float origin_y,
                        std::vector<GlyphQuad>& glyphs, float scale, float visible_top, float visible_bottom,
                        bool spacing_mode = false);
// The same without the cache, for one-off texts.
void draw_layout_glyphs_uncached(TextCx& cx, const TextLayout& layout, float origin_x, float origin_y,
                                 std::vector<GlyphQuad>& glyphs, float scale, float visible_top, float visible_bottom);

// Images the colour glyph instances are placed through.
class ImageStore {
 public:
  virtual ~ImageStore() = default;
  struct Placement {
    float layer = 0;
    bool premultiplied = false;
    draw::Vec4 rect;
  };
  virtual std::optional<Placement> place(const glyph_cache::ColorImage& image, float width, float height) = 0;
};

std::optional<draw::Instance> glyph_instance(const GlyphQuad& quad, const TextCx& cx, ImageStore* images,
                                             const Color& color, const draw::Vec4& clip,
                                             const std::array<float, 4>& clip_fades, const draw::Vec4& fade_origin);

// The glyph instances of one text under one clip: its fade words are packed once, and the
// contrast exponent is worked out once for each run of glyphs of one colour. Makes what
// `glyph_instance` makes for the same arguments.
class GlyphInstancer {
 public:
  GlyphInstancer(const TextCx& cx, ImageStore* images, const draw::Vec4& clip, const std::array<float, 4>& clip_fades,
                 const draw::Vec4& fade_origin);
  std::optional<draw::Instance> operator()(const GlyphQuad& quad, const Color& color);

 private:
  const TextCx& cx_;
  ImageStore* images_;
  draw::Vec4 clip_;
  draw::UVec4 fade_;
  std::array<std::uint32_t, 4> colour_bits_{};  // the colour `exponent_` was found for, bit for bit
  float exponent_ = 1.0f;
  bool known_ = false;
};

// The coverage exponent of a colour when adaptive contrast is on.
float contrast_exponent(bool adaptive, const Color& color);

// Rebuilds the contrast classes and luminance levels of the text painted next.
void set_run_colors(TextCx& cx, const Color& base, std::span<const TextSpan> spans);

// The contrast classes and luminance levels of one text's spans, kept by its painter.
struct RunColours {
  std::optional<std::uint64_t> serial;  // the spans they were made from
  std::array<std::uint32_t, 4> base_bits{};
  std::vector<std::uint8_t> classes, levels;
};
// The same through `kept`: `serial` names the spans (the same number, the same spans), so
// a text painted again with the same spans and base colour takes its classes from `kept`
// instead of reading every span again; otherwise they are made and kept.
void set_run_colors(TextCx& cx, const Color& base, std::span<const TextSpan> spans, RunColours& kept,
                    std::uint64_t serial);
// Makes `kept` what the form above keeps for `spans` over `base` under `serial`, ahead of
// the paint that takes it, and gives the largest size a span sets (none: no span sets
// one). A painter that needs both reads each of a long text's spans once instead of twice.
std::optional<float> keep_run_colors(const Color& base, std::span<const TextSpan> spans, RunColours& kept,
                                     std::uint64_t serial);

// The text upkeep at the start of a paint.
// `retained_pages` marks the atlas pages that drawing records kept from earlier frames use.
void begin_paint(TextCx& cx, std::uint64_t frame, std::uint32_t retained_pages = 0);

// Records where the pieces of a layout built from an edited text's earlier layout came
// from: a new cache entry of it takes over the glyphs the earlier layout's entry holds for
// the lines of the kept pieces.
void note_edited_layout(TextCx& cx, const base::Rc<TextLayout>& layout, const ParaReuse::EditedPieces& kept);
// How many lines' glyphs were taken over so.
std::uint64_t layout_glyph_lines_carried(const TextCx& cx);

std::size_t layout_glyph_cache_size(const TextCx& cx);
// The cache's cost: what trimming weighs against its budget.
std::uint64_t layout_glyph_cache_cost(const TextCx& cx);

// Records into `use` what the painting until `end_use` draws from the caches.
void begin_use(TextCx& cx, TextUse& use);
void end_use(TextCx& cx);

// Marks `use` again for this frame: its atlas pages and layout glyph entries. False,
// marking nothing, when what it drew from no longer holds (a page was reset, an entry
// trimmed or made anew, the raster switches or fonts changed): the instances drawn
// then would show other masks.
bool use_again(TextCx& cx, TextUse& use);

}  // namespace kelp::text
