#pragma once
// The help bubble: a label and a row of key chips in a rounded box beside its target,
// kept inside the window and drawn above everything else of the frame.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/el/text_style.h"
#include "kelp/draw/instance.h"

namespace kelp::paint::build {

using draw::Instance;
using draw::Vec4;

struct HelpStyle {
  std::optional<double> delay;
  el::TextStyle label_style;
  el::TextStyle chip_style;
  el::Color chip_background;
  el::Color chip_text;
  float chip_height = 16;
  float chip_padding_x = 4;
  float chip_radius = 3;
  float chip_gap = 2;
  float label_gap = 6;
  bool chip_uppercase = false;
  std::optional<float> border_width = 1.0f;
  el::Color border_colour;
  std::optional<float> max_width = 300.0f;
  std::array<std::optional<el::BoxShadow>, 4> shadows{};
  el::Color background;
  el::Color text_colour;
  float padding_x = 7;
  float padding_y = 4;
  float gap = 6;
  float above_gap = 4;
  double grace = 0;
  float radius = 5;
  float window_margin = 4;
};

HelpStyle default_help_style(bool dark);

// The window's tooltip style: its own, unchanged, when it has one; otherwise the
// default, dark when the frame root's background is dark (`root_dark`), light
// when it is light, and as the desktop's appearance when the background decides
// nothing (a transparent window, no root, a background not opaque enough).
HelpStyle tooltip_style(const std::optional<HelpStyle>& own, std::optional<bool> root_dark, bool dark_appearance);

// The label before the first U+001F and one chip per following part.
struct HelpParts {
  std::string label;
  std::vector<std::string> chips;
};
HelpParts split_help(std::string_view text, bool uppercase_chips);

// Lays out and paints text for the bubble, in device pixels.
class BubbleText {
 public:
  virtual ~BubbleText() = default;
  struct Size {
    float width = 0, height = 0;
  };
  // Lays out `text` (kept until `paint` or the next `layout` of the same slot).
  virtual Size layout(std::size_t slot, std::string_view text, const el::TextStyle& style, float scale,
                      float wrap_px) = 0;
  virtual void paint(std::size_t slot, float x, float y, const el::Color& colour, std::vector<Instance>& out) = 0;
};

struct BubbleAnchor {
  Vec4 rect;  // x0, y0, x1, y1, window points
  bool prefers_above = false;
};

struct BubbleGeometry {
  float x = 0, y = 0, w = 0, h = 0;  // window points
  float label_w = 0, label_h = 0;
  float content_h = 0;
  std::vector<float> chip_widths;  // points
  float chips_w = 0;
};

// Sizes (label and chip text sizes in device pixels) to the bubble's box, placed beside
// the anchor inside the window.
BubbleGeometry place_bubble(const HelpStyle& style, const BubbleAnchor& anchor, std::optional<BubbleText::Size> label,
                            const std::vector<BubbleText::Size>& chips, float window_w, float window_h, float scale);

// The label's wrap width in device pixels, given the chips' width in points.
float label_wrap(const HelpStyle& style, float chips_w, float window_w, float scale);

// Lays out, places and paints the bubble; returns its geometry.
BubbleGeometry paint_bubble(const HelpStyle& style, const BubbleAnchor& anchor, std::string_view text, BubbleText& texts,
                            float window_w, float window_h, float scale, bool srgb_blend, std::vector<Instance>& out);

}  // namespace kelp::paint::build
