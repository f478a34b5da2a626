#pragma once
// Boxes painted with a text: strike-through lines, mark and span backgrounds with rings,
// underlines, range highlights, inline pills and the places of inline icons and objects.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/text/line_window.h"
#include "kelp/text/para.h"
#include "kelp/text/style.h"

namespace kelp::text {

struct IconSource;
using TextLayout = ParaLayout;

struct DecorationBox {
  std::uint32_t has_border = 0;
  Color border_color;
  float border_width = 0;
  float x = 0, y = 0, width = 0, height = 0;
  Color fill;
  float radius = 0;
  std::uint32_t last_index = 0;
};

struct StrikeRange {
  std::uint32_t start = 0, end = 0;
  std::uint32_t flags = 0;  // bit 0: own colour
  Color color;
};

struct RingRange {
  Color color;
  std::uint32_t start = 0, end = 0;
  float width = 0;
};

struct MarkBackground {
  std::uint32_t border_flags = 0;
  Color border_color;
  float border_width = 0;
  Color fill;
  std::uint32_t start = 0, end = 0;
  float padding = 0;
};

struct RangeDecoration {
  std::uint32_t fill_flags = 0;
  Color fill;
  std::uint32_t border_flags = 0;
  Color border_color;
  float border_width = 0;
  bool underline = false;
  Color underline_color;
  std::uint32_t start = 0, end = 0;
  float padding = 0;
  bool merge = false;
};

struct InlineItem {
  const IconSource* icon = nullptr;
  std::optional<std::uint32_t> object;
  std::uint32_t flags = 0;  // bit 0: own pill colour
  Color color;
  std::array<float, 5> icon_params{};
  std::uint32_t start = 0, end = 0;
  float size = 0;
};

struct InlineObjectPlace {
  std::uint64_t item = 0;
  float x = 0, y = 0, size = 0;
};

struct InlineIconPlace {
  const IconSource* icon = nullptr;
  float x = 0, y = 0;
  std::uint32_t size = 0;
  std::array<float, 5> params{};
};

struct RangeRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t line = 0;
};

// One rectangle a line part for a text range, in layout units.
std::vector<RangeRect> range_rects(const TextLayout& layout, std::uint32_t start, std::uint32_t end);

struct Origin {
  float x = 0, y = 0;
};

// Each of these, given `lines`, leaves out what would stand on no line of it: a long text
// is painted for the lines in view.
void decorations(float min_thickness, const TextLayout& layout, std::span<const TextSpan> spans,
                 std::span<const StrikeRange> strikes, const Color& default_color, Origin origin,
                 std::vector<DecorationBox>& boxes, const LineWindow& lines = {});
void mark_backgrounds(float scale, const TextLayout& layout, std::span<const MarkBackground> marks,
                      std::uint32_t text_len, Origin origin, std::vector<DecorationBox>& boxes,
                      const LineWindow& lines = {});
void span_backgrounds(float scale, const TextLayout& layout, std::span<const TextSpan> spans,
                      std::span<const RingRange> rings, Origin origin, std::vector<DecorationBox>& boxes,
                      const LineWindow& lines = {});
void range_decorations(float scale, std::span<const RangeDecoration> records, const TextLayout& layout,
                       std::uint32_t text_len, Origin origin, std::vector<DecorationBox>& boxes,
                       const LineWindow& lines = {});
void inline_pill_boxes(float font_size, float scale, const TextLayout& layout, std::span<const InlineItem> items,
                       Origin origin, const Color& default_pill, std::vector<DecorationBox>& boxes,
                       std::vector<InlineIconPlace>& icons, const LineWindow& lines = {});
void place_inline_objects(float scale, const TextLayout& layout, std::span<const InlineItem> items, Origin origin,
                          std::vector<InlineObjectPlace>& places);

}  // namespace kelp::text
