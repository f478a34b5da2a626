#pragma once
// Box shadows, the caret of an editable text, icon quads and the list markers and quote
// and code bands of a rich-text document.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/text/emit.h"
#include "kelp/text/line_window.h"
#include "kelp/text/style.h"

namespace kelp::text {
struct TextCx;
struct IconSource;
}  // namespace kelp::text

namespace kelp::text::paint {

struct BoxShadow {
  float offset_x = 0, offset_y = 0, blur = 0, spread = 0;
};

struct ClipFades {
  std::array<float, 4> widths{};
  draw::Vec4 origin = draw::CLIP_UNBOUNDED;
};

struct ShadowBox {
  std::uint32_t cut_out = 0;
  float cut_out_radius = 0;
  float x = 0, y = 0, width = 0, height = 0;
  std::array<float, 4> radii{};
  std::array<float, 4> declared_radii{};
  float scale = 1, blur_scale = 1, opacity = 1;
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  ClipFades fades;
  bool encode_srgb = false;
  bool banded = false;
};

// Splits a large shadow into bands around the part the box hides (the paint pass's band
// splitter): the instance, that inner rectangle relative to the instance's origin, and how
// far the shadow reaches past it.
using PushBanded = void (*)(std::vector<draw::Instance>&, const draw::Instance&, const draw::Vec4& inner, float reach);

// Appends one outer shadow of a box: nothing, one instance, or its bands.
void push_box(std::vector<draw::Instance>& out, const BoxShadow& shadow, const Color& color, const ShadowBox& box,
              PushBanded banded = nullptr);

struct CaretInput {
  const TextLayout* layout = nullptr;
  float padding_left = 0, padding_right = 0, padding_top = 0;
  bool wraps = true;
  TextAlign alignment = TextAlign::start;
  float scroll_x = 0;          // horizontal scroll of a single-line field, in layout units
  std::uint32_t caret = 0;     // byte offset, clamped to the text
  float line_height = 0;       // points; 0 or less: 1.25 x font size
  float font_size = 14;
};

struct CaretRect {
  float x = 0, y = 0, width = 0, height = 0;
  float logical_x = 0, logical_y = 0;
  float double_scale = 0;
  float logical_height = 0;
};

std::optional<CaretRect> caret_rect(float node_scale, float pixel_scale, const CaretInput& input,
                                    const draw::Vec4& rect, bool snap);

// Icon aliases, installed process-wide.
void set_icon_alias_resolver(std::function<const IconSource*(const IconSource*)> resolver);
// Which resolver is installed: 0 for none, and a new number at each installation.
std::uint64_t icon_alias_identity();

std::optional<GlyphQuad> icon_instance(TextCx& cx, const IconSource& icon, std::uint32_t size, float x, float y);

struct RichText {
  TextStyle style;
  std::vector<BlockKind> blocks;
  std::set<std::size_t> continuing;  // paragraphs that continue the previous list item
  std::optional<Color> marker_color;
  Color code_band;
  Color quote_bar;
};

struct MarkerRecord {
  float origin_x = 0, origin_y = 0;
  Color default_color;
  bool encode_srgb = false;
  float pixel_offset_x = 0, pixel_offset_y = 0;
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  ClipFades fades;
};

// What a list paragraph's marker draws.
enum class MarkerKind : std::uint8_t { Bullet, Number };

struct ListMarker {
  float x = 0, y = 0;
  MarkerKind kind = MarkerKind::Bullet;
  std::uint8_t level = 0;
  std::uint32_t number = 0;
};

// The markers of a document's list paragraphs, in line order: of those whose first line
// is in `window` (numbered as in the whole document).
std::vector<ListMarker> list_marker_positions(const RichText& text, const TextLayout& layout, float zoom, float scale,
                                              float origin_y, const LineWindow& window = {});

// The quote bars and code bands, then the list markers, of the lines in `window`: a band
// with a line there is drawn whole, the others and the markers of other lines are not.
// A long document costs the lines before the window read once, and the window.
void list_markers(std::vector<draw::Instance>& out, TextCx& cx, ImageStore* images, const RichText& text,
                  const TextLayout& layout, float left, float right, float zoom, float scale, float glyph_scale,
                  float opacity, const MarkerRecord& record, const LineWindow& window = {});

}  // namespace kelp::text::paint
