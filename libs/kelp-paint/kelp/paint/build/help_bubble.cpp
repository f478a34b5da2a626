/*
 * Turns a help text into a placed and painted bubble. paint_bubble splits the text and measures
 * the chips first, because their width narrows the room in which the label wraps. place_bubble
 * then works out size and position in window points, and the painting scales these to device
 * pixels. Drawing goes back to front: shadows, body, label, then each chip's box and text. Slot 0
 * of the text painter belongs to the label and chip i uses slot i + 1, so layout and paint must
 * keep the same numbering.
 */
#include "kelp/paint/build/help_bubble.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "kelp/paint/build/box.h"
#include "kelp/paint/build/colours.h"
#include "kelp/paint/build/measure_labels.h"

namespace kelp::paint::build {

namespace {

el::TextStyle text_style(float size, float weight, float line_height) {
  el::TextStyle s;
  s.size = size;
  s.weight = weight;
  s.line_height = line_height;
  s.letter_spacing = 0;
  return s;
}

// Rounded half away from zero.
float whole(float v) { return std::round(v); }

// The colour as the bubble writes it: encoded under `srgb_blend`, channels times alpha.
Vec4 bubble_colour(const el::Color& c, bool srgb_blend) { return instance_colour(c, srgb_blend, 1.0f); }

Instance plain_box(const Vec4& rect, float radius, const Vec4& fill) {
  Instance in{};
  in.rect = rect;
  in.radii = {radius, radius, radius, radius};
  in.fill = fill;
  // The first value is the border width, none here; paint_bubble sets it for the body.
  in.params = {0, 0, 0, 1};
  in.clip = draw::CLIP_UNBOUNDED;
  in.fade = draw::pack_clip_fade({}, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED);
  return in;
}

}  // namespace

HelpStyle default_help_style(bool dark) {
  // One grey serves the text, the chip text and the chip fill, at alphas 1, 0.7 and 0.08.
  const float c = dark ? 0.93f : 0.11f;
  HelpStyle s;
  s.label_style = text_style(12, 400, 16);
  s.chip_style = text_style(11, 500, 11);
  s.chip_background = {c, c, c, 0.08f};
  s.chip_text = {c, c, c, 0.7f};
  s.border_colour = dark ? el::Color{1, 1, 1, 0.14f} : el::Color{0, 0, 0, 0.16f};
  s.background = dark ? el::Color{0.17f, 0.17f, 0.17f, 1} : el::Color{0.98f, 0.98f, 0.98f, 1};
  s.text_colour = {c, c, c, 1};
  return s;
}

HelpStyle tooltip_style(const std::optional<HelpStyle>& own, std::optional<bool> root_dark, bool dark_appearance) {
  if (own) return *own;
  return default_help_style(root_dark.value_or(dark_appearance));
}

HelpParts split_help(std::string_view text, bool uppercase_chips) {
  HelpParts parts;
  std::size_t at = text.find('\x1f');
  // Without a separator `at` is npos, so the label takes the whole text and the loop does not run.
  parts.label = std::string(text.substr(0, at));
  while (at != std::string_view::npos) {
    const std::size_t next = text.find('\x1f', at + 1);
    // A separator at the very end yields an empty chip and not none.
    std::string chip(text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    if (uppercase_chips) {
      // The cast matters because toupper is undefined for negative char values. Bytes are
      // converted one at a time, so a multi-byte character is not treated as a unit.
      for (char& ch : chip) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    parts.chips.push_back(std::move(chip));
    at = next;
  }
  return parts;
}

float label_wrap(const HelpStyle& style, float chips_w, float window_w, float scale) {
  const float max_text = style.max_width.value_or(window_w - 2 * style.window_margin - 2 * style.padding_x);
  // With a maximum of 300, chips of 40 and scale 2 the wrap is (300 - 40) × 2 = 520 pixels. The
  // outer floor leaves one point when the chips use up all the room.
  return std::fmax(std::fmax(max_text, 1.0f) - chips_w, 1.0f) * scale;
}

BubbleGeometry place_bubble(const HelpStyle& st, const BubbleAnchor& a, std::optional<BubbleText::Size> label,
                            const std::vector<BubbleText::Size>& chips, float ww, float wh, float s) {
  BubbleGeometry g;
  for (const auto& c : chips) g.chip_widths.push_back(label_box_width(c.width, s, st.chip_padding_x, st.chip_height));
  if (!chips.empty()) {
    for (const float w : g.chip_widths) g.chips_w += w;
    // Two chips of 20 beside a label take 20 + 20 + 2 + 6 = 48 points with the default gaps;
    // without a label the last 6 fall away.
    g.chips_w += static_cast<float>(chips.size() - 1) * st.chip_gap + (label ? st.label_gap : 0.0f);
  }
  if (label) {
    // Rounded up to whole points so the box is not narrower than its text.
    g.label_w = std::ceil(label->width / s);
    g.label_h = std::ceil(label->height / s);
  }
  g.w = 2 * st.padding_x + g.label_w + g.chips_w;
  g.content_h = chips.empty() ? g.label_h : std::fmax(g.label_h, st.chip_height);
  g.h = 2 * st.padding_y + g.content_h;
  const float m = st.window_margin;
  bool placed = false;
  if (a.prefers_above) {
    g.y = a.rect.y - st.above_gap - g.h;
    // Above is kept only if the top stays inside the margin; otherwise the bubble is placed as if
    // it had no preference.
    placed = g.y >= m;
  }
  if (!placed) {
    g.y = a.rect.w + st.gap;
    if (g.y + g.h > wh - m) {
      // Flips above only if it fits there. When neither side fits it stays below, and the clamp at
      // the end moves it up over the anchor.
      const float flipped = a.rect.y - st.gap - g.h;
      if (flipped >= m) g.y = flipped;
    }
  }
  g.x = (a.rect.x + a.rect.z - g.w) * 0.5f;
  // The inner fmax keeps the upper bound from dropping under m, which std::clamp requires. A
  // bubble wider than the window thus starts at the left margin.
  g.x = std::clamp(g.x, m, std::fmax(ww - g.w - m, m));
  g.y = std::clamp(g.y, m, std::fmax(wh - g.h - m, m));
  return g;
}

BubbleGeometry paint_bubble(const HelpStyle& st, const BubbleAnchor& anchor, std::string_view text, BubbleText& texts,
                            float ww, float wh, float s, bool srgb_blend, std::vector<Instance>& out) {
  const HelpParts parts = split_help(text, st.chip_uppercase);
  // The chips take the slots after the label's.
  std::vector<LabelMeasure> measured;
  measure_labels(texts, 1, parts.chips, st.chip_style, s, st.chip_padding_x, st.chip_height, measured);
  std::vector<BubbleText::Size> chips;
  float chips_w = 0;
  for (const LabelMeasure& m : measured) {
    chips.push_back(m.text);
    chips_w += m.width;
  }
  if (!chips.empty()) {
    // The same sum as in place_bubble, needed earlier because the label's size depends on the wrap
    // width. If the two drift apart, the label wraps for a width the box does not have.
    chips_w += static_cast<float>(chips.size() - 1) * st.chip_gap + (parts.label.empty() ? 0.0f : st.label_gap);
  }
  std::optional<BubbleText::Size> label;
  if (!parts.label.empty()) label = texts.layout(0, parts.label, st.label_style, s, label_wrap(st, chips_w, ww, s));
  const BubbleGeometry g = place_bubble(st, anchor, label, chips, ww, wh, s);
  const float X = whole(g.x * s), Y = whole(g.y * s), BW = whole(g.w * s), BH = whole(g.h * s);
  const float radius = st.radius * s;
  BoxRecord box{.rect = {X, Y, BW, BH},
                .radii = {radius, radius, radius, radius},
                .signed_radii = {radius, radius, radius, radius},
                .geometry_scale = s,
                .device_scale = s,
                .paint_opacity = 1,
                .srgb_blend = srgb_blend,
                .solid = st.background.a >= 1};
  for (const auto& shadow : st.shadows) {
    if (shadow && shadow->color.a > 0) paint_shadow(out, *shadow, shadow->color, box);
  }
  Instance body = plain_box(box.rect, radius, bubble_colour(st.background, srgb_blend));
  if (st.border_width) {
    body.border = bubble_colour(st.border_colour, srgb_blend);
    // The border is at least one device pixel wide, however small the scale.
    body.params.x = std::fmax(*st.border_width * s, 1.0f);
  }
  out.push_back(body);
  if (label) {
    // Centres the label when the chips are the taller part.
    texts.paint(0, X + st.padding_x * s, Y + st.padding_y * s + whole((g.content_h - g.label_h) * 0.5f * s),
                st.text_colour, out);
  }
  // The cursor stays unrounded and each chip rounds its own place, so rounding errors do not add
  // up along the row.
  float cursor = X + st.padding_x * s + (label ? (g.label_w + st.label_gap) * s : 0.0f);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    const float cy = Y + st.padding_y * s + whole((g.content_h - st.chip_height) * 0.5f * s);
    const Vec4 rect{whole(cursor), whole(cy), whole(g.chip_widths[i] * s), whole(st.chip_height * s)};
    out.push_back(plain_box(rect, st.chip_radius * s, bubble_colour(st.chip_background, srgb_blend)));
    // chips holds text sizes already in device pixels, unlike chip_widths, so no scale is applied.
    texts.paint(i + 1, rect.x + whole((rect.z - chips[i].width) * 0.5f), cy + whole((rect.w - chips[i].height) * 0.5f),
                st.chip_text, out);
    cursor += (g.chip_widths[i] + st.chip_gap) * s;
  }
  return g;
}

}  // namespace kelp::paint::build
