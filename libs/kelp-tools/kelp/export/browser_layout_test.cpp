// Exported pages laid out by Chromium must give the rectangles kelp computed
// for the same element trees, at every width the page folds together.
// Chromium's rectangles are committed beside the pages they came from; the
// script fixtures/gen_fixtures.py regenerates both (it runs this test with
// KELP_EXPORT_WRITE_PAGES=1 to write the pages, then measures them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelp/export/el_source.h"
#include "kelp/export/element_html.h"
#include "kelp/export/page.h"
#include "kelp/export/page_template.h"
#include "talvo_build_paths.h"

namespace kelp::export_ {
namespace {

using tooling::html::fill_template;
using tooling::html::kDefaultTemplate;

using el::El;
namespace item_align = box_layout::item_align;
namespace content_align = box_layout::content_align;

const std::string kFixtures = std::string(TALVO_SOURCE_DIR) + "/libs/kelp-tools/kelp/export/fixtures/";

const el::Color kInk{0.02f, 0.03f, 0.05f, 1}, kCard{0.8f, 0.82f, 0.85f, 1}, kAccent{0.1f, 0.3f, 0.9f, 1};

El full_style(El e, const std::function<void(box_layout::Style&)>& edit) {
  box_layout::Style full = e.style().expand();
  edit(full);
  e.style_mut() = el::Style::compact(std::move(full));
  return e;
}

// A view that changes with the width: the header's menu widens, the cards
// grow and wrap three or six to a row, and a notice shows only when narrow.
El responsive_page(float width) {
  const bool wide = width >= 600;
  El header = El("banner")
                  .key("top")
                  .height(48)
                  .padding_x(12)
                  .gap(8)
                  .align_items(item_align::center)
                  .background(kInk)
                  .child(El().key("logo").size(32, 32).background(kAccent).radius(6))
                  .child(El().key("spacer").flex(1).height(8))
                  .child(El().key("menu").size(wide ? 240 : 32, 24).background(kCard));
  El cards = full_style(El("list").key("cards").gap(12), [](box_layout::Style& s) { s.flex_wrap = box_layout::FlexWrap::Wrap; });
  for (int i = 0; i < 7; ++i)
    cards = std::move(cards).child(El("listitem").size(wide ? 150 : 140, 90 + 10 * (i % 3)).background(kCard).radius(8));
  El page = El::column().key("page").padding(16).gap(12).child(std::move(header));
  if (!wide) page = std::move(page).child(El().key("notice").height(40).background(kAccent));
  return std::move(page)
      .child(std::move(cards))
      .child(El("contentinfo")
                 .key("bottom")
                 .height(40)
                 .justify_content(content_align::space_between)
                 .child(El().width_percent(0.5f).background(kCard))
                 .child(El().absolute(std::nullopt, 4.0f, 8.0f, std::nullopt).size(20, 12).background(kAccent)));
}

// Edges, borders, sizes and alignments; texts and a shape of fixed size.
El box_model(float) {
  return El::column()
      .key("box")
      .padding_top(10)
      .padding_left(20)
      .padding_right(5)
      .gap(6)
      .align_items(item_align::flex_start)
      .child(El("heading").key("title").child(El::text("Heading").size(120, 20)))
      .child(El::text("Body").size(200, 36).padding(4))
      .child(El()
                 .key("framed")
                 .padding(6)
                 .border(3, kInk)
                 .border_in_layout()
                 .child(El().size(50, 30).background(kCard))
                 .child(El().size(40, 20).margin_right(10).background(kCard)))
      .child(full_style(El().key("ratio").width(90).background(kCard),
                        [](box_layout::Style& s) { s.aspect_ratio = 1.5f; }))
      .child(El()
                 .key("row")
                 .width_percent(0.75f)
                 .height(60)
                 .justify_content(content_align::space_evenly)
                 .align_items(item_align::flex_end)
                 .child(El().size(30, 20).background(kAccent))
                 .child(El().size(30, 40).background(kAccent))
                 .child(full_style(El().width(30).min_height(10).background(kAccent),
                                   [](box_layout::Style& s) {
                                     s.align_self = box_layout::Align::of(item_align::stretch);
                                     s.max_size.height = box_layout::Length::points(50);
                                   })))
      .child(El()
                 .key("reversed")
                 .direction(box_layout::FlexDirection::ColumnReverse)
                 .min_width(100)
                 .max_height(100)
                 .child(El().size(60, 30).background(kCard))
                 .child(El().size(80, 30).background(kInk)))
      .child(El()
                 .key("tick")
                 .size(16, 16)
                 .shape({el::Stroke{.points = {{2, 8}, {6, 12}, {14, 3}}, .color = kAccent, .width = 2, .round = true}})
                 .child(El().size(4, 4).background(kInk)))
      .child(El().key("faded").size(16, 16).opacity(0.5f).background(kAccent))
      .child(full_style(El().key("grow"), [](box_layout::Style& s) {
        s.align_self = box_layout::Align::of(item_align::stretch);
        s.margin.left = box_layout::Length::points(12);
        s.size.height = box_layout::Length::points(24);
      }));
}

struct PageCase {
  std::string name;
  std::function<El(float)> view;
  std::vector<float> widths;
  float height;
};

const std::vector<PageCase>& page_cases() {
  static const std::vector<PageCase> cases = {
      {"responsive_page", responsive_page, {360, 640, 1000}, 800},
      {"box_model", box_model, {420}, 600},
  };
  return cases;
}

struct LaidOut {
  std::string page;
  std::vector<Source> sources;  // by width
};

LaidOut export_case(const PageCase& c) {
  LaidOut out;
  std::vector<WidthEntry> entries;
  for (const float w : c.widths) {
    out.sources.push_back(lay_out(c.view(w), w, c.height));
    entries.push_back({w, a11y::element_html(out.sources.back())});
  }
  const ExportPage p = page(entries);
  out.page = fill_template(kDefaultTemplate, p.css, p.body);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using Rect4 = std::array<float, 4>;  // left, top, width, height

// The rectangles Chromium gave, by viewport width: "viewport W H" lines, each
// followed by one "left top width height" line per exported element.
std::map<float, std::vector<Rect4>> read_rects(const std::string& path) {
  std::map<float, std::vector<Rect4>> out;
  std::istringstream in(read_file(path));
  std::string word;
  std::vector<Rect4>* current = nullptr;
  while (in >> word) {
    if (word == "viewport") {
      float w = 0, h = 0;
      in >> w >> h;
      current = &out[w];
      continue;
    }
    Rect4 r{std::stof(word), 0, 0, 0};
    in >> r[1] >> r[2] >> r[3];
    if (current != nullptr) current->push_back(r);
  }
  return out;
}

// kelp's rectangles, relative to the root, of the page's elements (those of
// the base width) laid out at another width; an element the view does not
// build there is hidden, with an empty rectangle as in the browser.
std::vector<Rect4> kelp_rects(const std::vector<StaticElement>& page_elements, const Source& source) {
  std::map<std::string, NodeRect> by_path;
  for (const SourceNode& n : source.nodes) by_path[n.key_path] = n.rect;
  const NodeRect root = source.nodes.at(0).rect;
  std::vector<Rect4> out;
  for (const StaticElement& e : page_elements) {
    const auto it = by_path.find(e.key_path);
    if (it == by_path.end()) {
      out.push_back({0, 0, 0, 0});
      continue;
    }
    const NodeRect r = it->second;
    out.push_back({r.left - root.left, r.top - root.top, r.width(), r.height()});
  }
  return out;
}

TEST(ExportBrowserLayout, ChromiumLaysPagesOutAsKelpDid) {
  const bool write = std::getenv("KELP_EXPORT_WRITE_PAGES") != nullptr;
  for (const PageCase& c : page_cases()) {
    const LaidOut laid = export_case(c);
    if (write) {
      std::ofstream(kFixtures + c.name + ".html", std::ios::binary) << laid.page;
      std::ofstream viewports(kFixtures + c.name + ".viewports");
      for (const float w : c.widths) viewports << w << " " << c.height << "\n";
      continue;
    }
    ASSERT_EQ(laid.page, read_file(kFixtures + c.name + ".html"))
        << c.name << ": the export changed; rerun libs/kelp-tools/kelp/export/fixtures/gen_fixtures.py";
    const auto chromium = read_rects(kFixtures + c.name + ".rects");
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      const std::vector<Rect4> want = chromium.at(c.widths[i]);
      const std::vector<Rect4> got = kelp_rects(a11y::element_html(laid.sources[0]), laid.sources[i]);
      ASSERT_EQ(got.size(), want.size()) << c.name << " at " << c.widths[i];
      for (std::size_t k = 0; k < got.size(); ++k)
        for (std::size_t a = 0; a < 4; ++a)
          EXPECT_NEAR(got[k][a], want[k][a], 0.02f)
              << c.name << " at " << c.widths[i] << ", element " << k << ", value " << a;
    }
  }
}

}  // namespace
}  // namespace kelp::export_
