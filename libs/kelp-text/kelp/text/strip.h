#pragma once
// Shaped strips: a text shaped once on one unbroken line per hard line and cut at its
// line-break opportunities, so it can be measured and laid out at any width.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/rc.h"
#include "kelp/text/emit.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {

struct ShapedStrip {
  struct Segment {
    std::uint32_t text_index = 0;
    float x = 0;
    std::uint32_t first_glyph = 0;
  };
  struct Glyph {
    std::uint32_t id = 0;
    float x = 0, y = 0;
    std::uint16_t run = 0;
  };
  struct Run {
    RunFont font;
    std::uint64_t coords_hash = 0;
    float size = 0;
    float baseline = 0;
  };
  base::Rc<TextLayout> layout;
  std::vector<Segment> segments;  // opportunities in text order, then the closing entry
  std::vector<Glyph> glyphs;
  std::vector<Run> runs;
};

struct StripText {
  std::string_view text;
  std::uint64_t identity = 0;  // the 64-bit identity of the text record
  bool secret = false;         // secure text: never cached
};

std::pair<base::Rc<ShapedStrip>, std::uint64_t> shaped_strip(TextCx& cx, const StripText& text,
                                                             const TextStyle& style, float scale);

// Draws the glyphs of the segment that starts exactly at `text_index`.
void draw_strip_segment(TextCx& cx, const ShapedStrip& strip, std::uint32_t text_index, float origin_x,
                        float origin_y, std::vector<GlyphQuad>& glyphs);

}  // namespace kelp::text
