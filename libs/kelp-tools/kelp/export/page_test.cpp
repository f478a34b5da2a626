/*
 * Checks the page builder and the template filler against exact output. Most tests build small
 * element lists by hand, call page and compare the body, the rules after the reset sheet, or both.
 * They cover nesting and closing tags, class sharing, folding over widths, class naming and image
 * sizes. Cutting off kResetCss.size() characters leaves just the generated rules, which works
 * because page puts the reset sheet first.
 */
#include "kelp/export/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/export/page_template.h"

namespace kelp::export_ {
namespace {

using tooling::html::fill_template;
using tooling::html::kDefaultTemplate;

// The last segment of a path is only a label here; nesting comes from `depth`, which the caller
// has to keep in step with the list order.
StaticElement element(std::string path, std::uint32_t depth, css::Declarations decls = {}, std::string_view tag = "div") {
  return StaticElement{.key_path = std::move(path), .tag = tag, .declarations = std::move(decls), .depth = depth};
}

TEST(ExportPage, ResetRulesAndTemplateAreExact) {
  const std::string_view reset =
      "[data-kelp-static],[data-kelp-static] *{box-sizing:border-box;display:flex;position:relative;margin:0;padding:0;"
      "min-width:0;border:0 solid transparent}[data-kelp-static] a{color:inherit;text-decoration:none}[data-kelp-static] "
      ".t>*{display:inline;position:static}[data-kelp-static] img{display:block}:where([data-kelp-static]) "
      "img{height:auto}[data-kelp-static] svg{display:block;position:absolute;inset:0}";
  EXPECT_EQ(kResetCss, reset);
  EXPECT_EQ(kResetCss.size(), 405u);
  const std::string_view page_template =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width,initial-scale=1\"><style>:root{--kelp-sans:system-ui,sans-serif;--kelp-mono:ui-"
      "monospace,monospace}body{margin:0}</style><!-- kelp:css --></head><body><!-- kelp:body --></body></html>";
  EXPECT_EQ(kDefaultTemplate, page_template);
  EXPECT_EQ(kDefaultTemplate.size(), 291u);

  // A root without declarations gets no class, so the sheet is the reset rules and nothing more.
  const std::vector<WidthEntry> one = {{360, {element("r", 0)}}};
  EXPECT_EQ(page(one).css, reset);
  // No widths give an empty sheet, without even the reset rules.
  const ExportPage none = page({});
  EXPECT_EQ(none.css, "");
  EXPECT_EQ(none.body, "");
}

TEST(ExportPage, FillTemplate) {
  struct Case {
    std::string name, page_template, want;
  };
  const std::vector<Case> cases = {
      {"markers", "<head><!-- kelp:css --></head><body><!-- kelp:body --></body>",
       "<head><style data-kelp-static>C</style></head><body>B</body>"},
      {"head and a body tag with attributes", "<head><title>x</title></head><body class=\"x\">end",
       "<head><title>x</title><style data-kelp-static>C</style></head><body class=\"x\">Bend"},
      {"neither", "<p>plain</p>", "<style data-kelp-static>C</style><p>plain</p>B"},
      {"only the first marker", "<!-- kelp:css --><!-- kelp:css --><!-- kelp:body --><!-- kelp:body -->",
       "<style data-kelp-static>C</style><!-- kelp:css -->B<!-- kelp:body -->"},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_template(c.page_template, "C", "B"), c.want) << c.name;
  // The two markers, 17 and 18 characters long, give way to the 33 characters of the wrapped "C"
  // and the single "B".
  EXPECT_EQ(fill_template(kDefaultTemplate, "C", "B").size(), kDefaultTemplate.size() - 17 - 18 + 33 + 1);
}

TEST(ExportPage, BodyNestingClassesAndInnerMarkup) {
  StaticElement text = element("r/t", 1, {{"display", "block"}}, "p");
  text.has_text = true;
  text.inner_html = "hi";
  StaticElement bare_text = element("r/u", 1, {}, "p");
  bare_text.has_text = true;
  StaticElement img = element("r/i", 1, {}, "img");
  img.attributes = " src=\"a.png\"";
  // The elements r/a and r/a/b have equal declarations and share a1. The paragraph without
  // declarations keeps only the class "t", the image gets no closing tag, and r/c has no class
  // attribute at all. Stepping from depth 2 back to depth 1 closes two elements.
  const std::vector<WidthEntry> one = {{400,
                                        {element("r", 0, {{"width", "100%"}}), element("r/a", 1, {{"flex-grow", "1"}}),
                                         element("r/a/b", 2, {{"flex-grow", "1"}}), text, bare_text, img,
                                         element("r/c", 1)}}};
  const ExportPage p = page(one);
  EXPECT_EQ(p.body,
            "<div data-kelp-static class=\"a0\"><div class=\"a1\"><div class=\"a1\"></div></div>"
            "<p class=\"t a2\">hi</p><p class=\"t\"></p><img src=\"a.png\"><div></div></div>");
  EXPECT_EQ(p.css.substr(kResetCss.size()), ".a0{width:100%}.a1{flex-grow:1}.a2{display:block}");
}

TEST(ExportPage, MediaFoldingOverWidths) {
  // r: the same at every width; g: a gap that grows; gone: missing at the
  // widest width; late: only at the wider widths.
  const auto entry = [](float w, css::Declarations g, bool with_gone, bool with_late) {
    WidthEntry e{w, {element("r", 0, {{"width", "100%"}}), element("r/g", 1, std::move(g))}};
    if (with_gone) e.elements.push_back(element("r/gone", 1, {{"width", "10px"}}));
    if (with_late) e.elements.push_back(element("r/late", 1, {{"width", "10px"}}));
    return e;
  };
  // At 360 r/g declares nothing, yet its base block spells out "column-gap:0;flex-direction:row",
  // because wider layouts set those names. r/gone is the same at 640 and so gets no b class, then
  // c1 hides it at 1000.5. r/late is not in the narrowest list and therefore does not appear in
  // the body.
  const std::vector<WidthEntry> entries = {entry(360, {}, true, false),
                                           entry(640, {{"column-gap", "8px"}}, true, true),
                                           entry(1000.5f, {{"column-gap", "16px"}, {"flex-direction", "column"}}, false, true)};
  const ExportPage p = page(entries);
  EXPECT_EQ(p.body,
            "<div data-kelp-static class=\"a0\"><div class=\"a1 b0 c0\"></div><div class=\"a2 c1\"></div></div>");
  EXPECT_EQ(p.css.substr(kResetCss.size()),
            ".a0{width:100%}.a1{column-gap:0;flex-direction:row}.a2{width:10px;display:flex}"
            "@media (min-width:640px){.b0{column-gap:8px;flex-direction:row}}"
            "@media (min-width:1000.5px){.c0{column-gap:16px;flex-direction:column}.c1{display:none}}");

  // The same declarations at every width: no media rule at all.
  const std::vector<WidthEntry> same = {entry(360, {}, false, false), entry(640, {}, false, false)};
  EXPECT_EQ(page(same).css.find("@media"), std::string::npos);
}

TEST(ExportPage, ClassNamesCountInBase36AndSortBytewise) {
  WidthEntry e{360, {element("r", 0)}};
  // The root takes no class, so child i gets the i-th name: 9 is "a9", 35 is "az" and 36 is "a10".
  for (int i = 0; i < 40; ++i) e.elements.push_back(element("r/" + std::to_string(i), 1, {{"order", std::to_string(i)}}));
  const ExportPage p = page({e});
  EXPECT_NE(p.body.find("class=\"a9\""), std::string::npos);
  EXPECT_NE(p.body.find("class=\"az\""), std::string::npos);
  EXPECT_NE(p.body.find("class=\"a10\""), std::string::npos);
  const std::string rules = p.css.substr(kResetCss.size());
  EXPECT_LT(rules.find(".a1{"), rules.find(".a10{"));
  // Bytewise order puts a10 before a2, where counting order would put it after.
  EXPECT_LT(rules.find(".a10{"), rules.find(".a2{"));

  // Seven widths: the seventh is ignored.
  std::vector<WidthEntry> seven;
  // The order value differs at every width, so each width in use must add a class. Six letters, a
  // to f, show up, and the seventh width of 700 leaves no media rule.
  for (int w = 0; w < 7; ++w) seven.push_back({100.0f * static_cast<float>(w + 1), {element("r", 0, {{"order", std::to_string(w)}})}});
  const ExportPage wide = page(seven);
  EXPECT_NE(wide.body.find("class=\"a0 b0 c0 d0 e0 f0\""), std::string::npos);
  EXPECT_EQ(wide.css.find("700px"), std::string::npos);
}

TEST(ExportPage, ImageSizes) {
  const auto img = [](float width) {
    StaticElement e = element("r/i", 1, {}, "img");
    // The srcset attribute is what makes page add sizes to the tag.
    e.attributes = " srcset=\"a.png 1x\"";
    e.width = width;
    return e;
  };
  // Each image takes half its viewport (180 of 360, 320 of 640, 500 of 1000), which still gives
  // one item per width, widest first; equal values are not merged.
  const std::vector<WidthEntry> three = {
      {360, {element("r", 0), img(180)}}, {640, {element("r", 0), img(320)}}, {1000, {element("r", 0), img(500)}}};
  EXPECT_NE(page(three).body.find(" srcset=\"a.png 1x\" sizes=\"(min-width:1000px) 50vw,(min-width:640px) 50vw,50vw\">"),
            std::string::npos);
  // The image is missing at 640, so that width adds no condition and only the base size remains.
  const std::vector<WidthEntry> missing = {{360, {element("r", 0), img(180)}}, {640, {element("r", 0)}}};
  EXPECT_NE(page(missing).body.find(" sizes=\"50vw\""), std::string::npos);
  // 300 of 360 is 83.3 percent, rounded up to 84.
  EXPECT_NE(page({{360, {element("r", 0), img(300)}}}).body.find(" sizes=\"84vw\""), std::string::npos);
}

}  // namespace
}  // namespace kelp::export_
