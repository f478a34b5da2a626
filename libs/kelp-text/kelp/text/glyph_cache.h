#pragma once
// Glyph rasterisation: a glyph's outline at units per em, scaled, slanted, darkened and
// snapped by the text system itself, then turned into coverage and placed in the atlas.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/text/atlas.h"
#include "kelp/text/collection.h"
#include "kelp/text/outline.h"

namespace kelp::text::glyph_cache {

struct GlyphRequest {
  FontBlob font;
  std::uint32_t face_index = 0;
  std::vector<std::int16_t> coords;  // normalised, 2.14
  std::uint64_t instance_key = 0;
  double darkening = 0;
  float ppem = 0;
  float offset_x = 0;
  float offset_y = 0;
  std::uint16_t glyph_id = 0;
  std::uint8_t oblique = 0;
};

struct RasterOptions {
  bool darken = false;
  bool reemit_curves = false;
  bool hint = false;
};

struct FontMetricsEntry {
  bool valid = false;
  double upem = 0, x_height = 0, cap_height = 0;
  std::int16_t y_max = 0;
  double name_rule = 0;
};

// Per-thread scaler state: FreeType faces by font data and the metrics of snapping.
class ScalerContext {
 public:
  ScalerContext();
  ~ScalerContext();
  ScalerContext(const ScalerContext&) = delete;
  ScalerContext& operator=(const ScalerContext&) = delete;

  // The face at units per em with the coordinates set, or null.
  void* face(const FontBlob& font, std::uint32_t index, std::span<const std::int16_t> coords);
  std::unordered_map<std::uint64_t, FontMetricsEntry> metrics;

 private:
  void* library_ = nullptr;
  std::unordered_map<std::uint64_t, void*> faces_;
};

struct Empty {};
struct Failed {};
using RasterResult = std::variant<Empty, AtlasSlot, Failed>;

RasterResult rasterize(const RasterOptions& options, ScalerContext& scaler, GlyphAtlas& atlas,
                       const GlyphRequest& request);

// The glyph outline in font units (y up), or nothing when the glyph has no outline.
std::optional<outline::Path> read_outline(ScalerContext& scaler, const FontBlob& font, std::uint32_t index,
                                          std::span<const std::int16_t> coords, std::uint32_t glyph);

// The top of a character's glyph in font units; symbol maps retry code | 0xF000.
std::optional<double> char_top(ScalerContext& scaler, const FontBlob& font, std::uint32_t index, char32_t code);

// The steps between reading the outline and filling it, for testing.
outline::Path darken(const outline::Path& path, double d);
double signed_area(const outline::Path& path);

struct SnapInputs {
  double ppem = 0, upem = 0, x_height = 0, cap_height = 0, y_max = 0, name_rule = 0, darkening = 0;
};
// Maps the y of every point so that the x-height and cap-height land on pixel rows.
void snap_vertical(outline::Path& path, const SnapInputs& in);

// An RGBA colour image of a glyph (colour outlines or bitmaps), when the face has one.
struct ColorImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0, height = 0;
  std::int32_t left = 0, top = 0;
};
std::optional<ColorImage> render_color(ScalerContext& scaler, const FontBlob& font, std::uint32_t index,
                                       std::uint32_t glyph, float ppem);

}  // namespace kelp::text::glyph_cache
