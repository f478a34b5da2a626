// Layout, paint and font declarations of exported elements.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kelp/export/css_font.h"
#include "kelp/export/css_layout.h"
#include "kelp/export/css_paint.h"

namespace kelp::export_::css {
namespace {

using box_layout::Length;

// "name:value;name:value" of a list, for compact expectations.
std::string text(const Declarations& list) {
  std::string out;
  for (const Declaration& d : list) out += (out.empty() ? "" : ";") + std::string(d.name) + ":" + d.value;
  return out;
}

TEST(ExportCssLayout, WritesOnlyWhatDiffersFromTheReset) {
  struct Case {
    std::string name;
    std::function<void(box_layout::Style&)> set;
    bool root;
    std::string want;
  };
  const Case cases[] = {
      {"default element", [](box_layout::Style&) {}, false, ""},
      {"root takes the whole width and no other size",
       [](box_layout::Style& s) {
         s.size = {Length::points(10), Length::points(20)};
         s.min_size.height = Length::points(5);
       },
       true, "width:100%"},
      {"flex container",
       [](box_layout::Style& s) {
         s.display = box_layout::Display::Grid;
         s.flex_direction = box_layout::FlexDirection::ColumnReverse;
         s.flex_wrap = box_layout::FlexWrap::WrapReverse;
         s.align_items = {box_layout::item_align::flex_start, 1};
         s.justify_content = {box_layout::content_align::space_between, 2};
         s.align_content = {box_layout::content_align::center, 1};
         s.gap = {Length::points(4), Length::points(0)};
       },
       false,
       "display:grid;flex-direction:column-reverse;flex-wrap:wrap-reverse;align-items:safe flex-start;"
       "justify-content:space-between;align-content:center;column-gap:4px"},
      {"block and none", [](box_layout::Style& s) { s.display = box_layout::Display::FlowRoot; }, false, "display:block"},
      {"flex item",
       [](box_layout::Style& s) {
         s.align_self = box_layout::Align::of(box_layout::item_align::stretch);
         s.flex_grow = 1;
         s.flex_shrink = 0;
         s.flex_basis = Length::points(0);
         s.aspect_ratio = 1.5f;
       },
       false, "align-self:stretch;flex-grow:1;flex-shrink:0;flex-basis:0;aspect-ratio:1.5"},
      {"absolute with all insets auto writes only the position",
       [](box_layout::Style& s) { s.position = box_layout::Position::Absolute; }, false, "position:absolute"},
      {"absolute with insets",
       [](box_layout::Style& s) {
         s.position = box_layout::Position::Absolute;
         s.inset.left = Length::points(3);
         s.inset.bottom = Length::percent(0.25f);
       },
       false, "position:absolute;left:3px;bottom:25%"},
      {"insets of a relative element are not written",
       [](box_layout::Style& s) { s.inset.left = Length::points(3); }, false, ""},
      {"sizes, edges and overflow",
       [](box_layout::Style& s) {
         s.size = {Length::points(120), Length::percent(0.5f)};
         s.max_size.width = Length::points(300);
         s.margin = {Length::points(8), Length::points(8), Length::points(4), Length::points(4)};
         s.padding = {Length::points(8), Length::points(8), Length::points(4), Length::points(2)};
         s.border.top = Length::points(1);
         s.overflow_x = box_layout::Overflow::Clip;
         s.overflow_y = box_layout::Overflow::Scroll;
       },
       false,
       "width:120px;height:50%;max-width:300px;margin:4px 8px;padding:4px 8px 2px 8px;border-width:1px 0 0 0;"
       "overflow-x:clip;overflow-y:auto"},
  };
  for (const Case& c : cases) {
    box_layout::Style s;
    c.set(s);
    EXPECT_EQ(text(layout(s, c.root)), c.want) << c.name;
  }
}

TEST(ExportCssPaint, BackgroundsBordersShadowsAndEffects) {
  const el::Color white{1, 1, 1, 1}, black{0, 0, 0, 1}, clear{1, 1, 1, 0};
  struct Case {
    std::string name;
    std::function<void(el::PaintProps&)> set;
    Declarations layout;
    std::string want;
  };
  const Case cases[] = {
      {"nothing", [](el::PaintProps&) {}, {}, ""},
      {"layers in order",
       [&](el::PaintProps& p) {
         p.background = white;
         el::Decoration& d = p.decoration.make_mut();
         d.gradient = std::array<el::Color, 2>{white, black};
         d.fill_gradient = el::Gradient{.kind = el::GradientKind::Linear,
                                        .angle = 1.5707964f,
                                        .stops = {{0, white}, {0.5f, black}}};
       },
       {},
       "background:linear-gradient(90deg,#ffffff 0%,#000000 50%),linear-gradient(#ffffff,#000000),#ffffff"},
      {"radial gradient radii against the box",
       [&](el::PaintProps& p) {
         p.decoration.make_mut().fill_gradient = el::Gradient{
             .kind = el::GradientKind::Radial, .center = {0.25f, 1}, .radii = {50, 20}, .stops = {{1, black}}};
       },
       {},
       "background:radial-gradient(25% 20% at 25% 100%,#000000 100%)"},
      {"a transparent fill writes nothing", [&](el::PaintProps& p) { p.background = clear; }, {}, ""},
      {"radii",
       [](el::PaintProps& p) { p.radii = {4, 4, 0, 0}; },
       {},
       "border-radius:4px 4px 0 0"},
      {"equal radii", [](el::PaintProps& p) { p.radii = {6, 6, 6, 6}; }, {}, "border-radius:6px"},
      {"border as inset shadow before the shadows",
       [&](el::PaintProps& p) {
         p.border_width = 1;
         p.border_color = black;
         p.decoration.make_mut().shadows = {{.x = 0, .y = 2, .blur = 4, .spread = 0, .color = black, .inset = false},
                                            {.x = 1, .y = 0, .blur = 0, .spread = 1, .color = white, .inset = true}};
       },
       {},
       "box-shadow:inset 0 0 0 1px #000000,0 2px 4px 0 #000000,inset 1px 0 0 1px #ffffff"},
      {"per-side border", [&](el::PaintProps& p) {
         p.border_width = 2;
         p.border_color = black;
         el::Decoration& d = p.decoration.make_mut();
         d.per_side = true;
         d.side_widths = {1, 0, 2, 0.5f};
       },
       {},
       "box-shadow:inset 0 1px 0 0 #000000,inset 0 -2px 0 0 #000000,inset 0.5px 0 0 0 #000000"},
      {"a layout border is a CSS border",
       [&](el::PaintProps& p) {
         p.border_width = 1;
         p.border_color = black;
       },
       {{"border-width", "1px"}},
       "border-width:1px;border-style:solid;border-color:#000000"},
      {"a border of alpha 0 writes nothing",
       [&](el::PaintProps& p) {
         p.border_width = 1;
         p.border_color = clear;
       },
       {},
       ""},
      {"opacity just under 1 writes nothing", [](el::PaintProps& p) { p.opacity = 0.9995f; }, {}, ""},
      {"opacity 0.998 writes its number form", [](el::PaintProps& p) { p.opacity = 0.998f; }, {}, "opacity:1"},
      {"opacity times the factor", [](el::PaintProps& p) {
         p.opacity = 0.5f;
         p.factors[0] = 0.5f;
       },
       {}, "opacity:0.25"},
      {"fades on both axes, clipping and blurs",
       [](el::PaintProps& p) {
         el::Decoration& d = p.decoration.make_mut();
         d.edge_fade = el::EdgeFade{.left = 12, .right = 0, .top = 0, .bottom = 6};
         d.backdrop_blur = 8;
         p.blur = 2;
       },
       {},
       "-webkit-mask-image:linear-gradient(to right,transparent 0,#000 12px,#000 100%),linear-gradient(to "
       "bottom,#000 0,#000 calc(100% - 6px),transparent 100%);mask-image:linear-gradient(to right,transparent "
       "0,#000 12px,#000 100%),linear-gradient(to bottom,#000 0,#000 calc(100% - 6px),transparent "
       "100%);-webkit-mask-composite:source-in;mask-composite:intersect;overflow:hidden;backdrop-filter:blur(8px);"
       "filter:blur(2px)"},
      {"clip yields to a declared overflow", [](el::PaintProps& p) { p.decoration.make_mut().clip = true; },
       {{"overflow-y", "auto"}}, "overflow-y:auto"},
      {"explicit clip corners clip without the clip flag",
       [](el::PaintProps& p) { p.decoration.make_mut().clip_radii = std::array<float, 4>{2, 2, 2, 2}; },
       {},
       "overflow:hidden"},
  };
  for (const Case& c : cases) {
    el::PaintProps p;
    c.set(p);
    Declarations list = c.layout;
    paint(p, list, 200, 100);
    EXPECT_EQ(text(list), c.want) << c.name;
  }
}

TEST(ExportCssFont, FontDeclarations) {
  el::TextBody plain("x");
  Declarations list;
  font(plain, list);
  EXPECT_EQ(text(list),
            "display:block;font-family:var(--kelp-sans);font-size:13px;font-weight:400;line-height:16.25px;"
            "color:#ffffff;white-space:pre");

  el::TextBody rich("x");
  rich.style = {.family = el::FontFamily::named("Inter \"Display\""), .size = 15, .weight = 600, .line_height = 20,
                .letter_spacing = -0.2f, .italic = 1};
  rich.align = el::TextAlign::end;
  rich.justify = 1;
  rich.wrap = 1;
  rich.break_anywhere = 1;
  rich.color = {0, 0, 0, 1};
  Declarations grid = {{"display", "grid"}};
  font(rich, grid);
  EXPECT_EQ(text(grid),
            "display:grid;font-family:\"Inter &quot;Display&quot;\";font-size:15px;font-weight:600;line-height:20px;"
            "letter-spacing:-0.2px;font-style:italic;color:#000000;text-align:right;text-align:justify;"
            "white-space:pre-wrap;overflow-wrap:anywhere");

  el::TextBody cut("x");
  cut.style.family.kind = el::FontFamilyKind::Mono;
  cut.truncate = 1;
  cut.wrap = 1;
  cut.align = el::TextAlign::centre;
  Declarations cut_list;
  font(cut, cut_list);
  EXPECT_EQ(text(cut_list),
            "display:block;font-family:var(--kelp-mono);font-size:13px;font-weight:400;line-height:16.25px;"
            "color:#ffffff;text-align:center;white-space:pre;overflow:hidden;text-overflow:ellipsis");
}

}  // namespace
}  // namespace kelp::export_::css
