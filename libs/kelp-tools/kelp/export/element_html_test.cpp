/*
 * Checks the walk from laid-out nodes to static elements on small hand-built node lists, without
 * running the layout engine. The helpers build nodes whose parents are given by index, so each
 * list has to be in depth-first order with parents before children. The tests then cover which
 * subtrees are dropped, which tag a node gets in its context, the exact attribute text, and the
 * order of declarations with the inner markup.
 */
#include "kelp/export/element_html.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelp::export_::a11y {
namespace {

// The rectangle of 100 by 20 is what later shows up as the image's width and height attributes and
// in the shape's view box.
SourceNode node(std::optional<std::uint32_t> parent, std::string path, std::string_view role = "group") {
  SourceNode n;
  n.parent = parent;
  n.key_path = std::move(path);
  n.role = role;
  n.rect = {0, 0, 100, 20};
  return n;
}

// The text body is what makes the walk treat a node as text; the role "text" matches no landmark
// and has no effect on the tag.
SourceNode text_node(std::optional<std::uint32_t> parent, std::string path, std::string text) {
  SourceNode n = node(parent, std::move(path), "text");
  n.text = el::Rc<el::TextBody>::make(el::TextBody(std::move(text)));
  return n;
}

std::vector<std::string> paths(const std::vector<StaticElement>& els) {
  std::vector<std::string> out;
  for (const StaticElement& e : els) out.push_back(e.key_path);
  return out;
}

// Each reason for leaving a node out gets its own branch, mostly with a child that must vanish too
// though nothing is set on it.
TEST(ExportElementHtml, LeavesOutSubtrees) {
  Source s;
  s.nodes = {node({}, "r"),     node(0, "r/faint"), node(1, "r/faint/c"), node(0, "r/seen"),
             node(3, "r/seen/c"), node(0, "r/gone"),  node(5, "r/gone/c"),  node(0, "r/input"),
             node(0, "r/leave"),  node(8, "r/leave/c"), node(0, "r/img"),   node(10, "r/img/c")};
  // These two values stand on either side of the limit: 0.01 is dropped and 0.02 is kept.
  s.nodes[1].paint.opacity = 0.01f;
  s.nodes[3].paint.opacity = 0.02f;
  s.nodes[5].excluded = true;
  s.nodes[7].has_edit = true;
  s.nodes[8].leaving = true;
  // The role alone makes no image: without an image source the node stays a box, and its child is
  // exported.
  s.nodes[10].role = "img";
  EXPECT_EQ(paths(element_html(s)),
            (std::vector<std::string>{"r", "r/seen", "r/seen/c", "r/img", "r/img/c"}));

  // A modal mask keeps only nodes marked 1; nodes past its end are outside.
  s.mask = std::vector<std::uint8_t>{1, 1, 1, 1, 0};
  // Node 1 is marked but still too faint, node 4 is marked 0, and nodes 5 and up lie past the end
  // of the mask.
  EXPECT_EQ(paths(element_html(s)), (std::vector<std::string>{"r", "r/seen"}));
  s.mask.reset();

  // An image's children never appear.
  s.nodes[10].paint.decoration.make_mut().image = el::ImageSource{.source = "a.png"};
  s.nodes.pop_back();
  s.nodes.push_back(node(10, "r/img/c"));
  const auto with_child = element_html(s);
  EXPECT_EQ(with_child.back().tag, "div");  // an image source with children counts for nothing
  // With its child gone, the same node becomes a real image, one level below the root.
  s.nodes.pop_back();
  const auto els = element_html(s);
  EXPECT_EQ(els.back().tag, "img");
  EXPECT_EQ(els.back().depth, 1u);
  EXPECT_TRUE(element_html(Source{}).empty());
}

// The same kind of node gives different tags by place: text is a p under main but a span inside
// the heading, and the box in the link is a span too. The nav after the link shows that finished
// elements no longer count as context.
TEST(ExportElementHtml, TagsInContext) {
  Source s;
  s.nodes = {node({}, "r", "main"), text_node(0, "r/t", "x"), node(0, "r/h", "heading"),
             text_node(2, "r/h/t", "y"), node(0, "r/link"), node(4, "r/link/box"),
             node(0, "r/nav", "navigation"), node(6, "r/nav/list", "list"), node(7, "r/nav/list/i", "listitem")};
  s.nodes[4].visual.link_target = "/home";
  const auto els = element_html(s);
  std::vector<std::string> tags;
  std::vector<std::uint32_t> depths;
  for (const StaticElement& e : els) {
    tags.emplace_back(e.tag);
    depths.push_back(e.depth);
  }
  EXPECT_EQ(tags, (std::vector<std::string>{"main", "p", "h2", "span", "a", "span", "nav", "ul", "li"}));
  EXPECT_EQ(depths, (std::vector<std::uint32_t>{0, 1, 1, 2, 1, 2, 1, 2, 3}));

  struct Level {
    std::optional<std::uint32_t> level;
    std::string_view tag;
  };
  // Covers no level, both ends of the range, and values outside it on either side.
  for (const Level& l : {Level{std::nullopt, "h2"}, Level{0, "h1"}, Level{3, "h3"}, Level{6, "h6"}, Level{9, "h6"}}) {
    Source h;
    h.nodes = {node({}, "h", "heading")};
    h.nodes[0].visual.heading_level = l.level;
    EXPECT_EQ(element_html(h)[0].tag, l.tag);
  }
}

// Compares the whole attribute string, so the order of attributes and the leading space are part
// of what is checked.
TEST(ExportElementHtml, Attributes) {
  struct Case {
    std::string name;
    std::function<void(SourceNode&)> set;
    std::string want;
  };
  const auto image = [](std::string src) {
    // The source is captured by value because the returned function is called after the parameter
    // is gone.
    return [src](SourceNode& n) { n.paint.decoration.make_mut().image = el::ImageSource{.source = src}; };
  };
  const std::vector<Case> cases = {
      {"landmark with a valid key", [](SourceNode& n) { n.role = "navigation"; n.key = "nav-main"; }, " id=\"nav-main\""},
      {"underscore and digits", [](SourceNode& n) { n.role = "main"; n.key = "a_1"; }, " id=\"a_1\""},
      {"key starting with a digit", [](SourceNode& n) { n.role = "main"; n.key = "9lives"; }, ""},
      {"key with a dot", [](SourceNode& n) { n.role = "main"; n.key = "x.y"; }, ""},
      {"key with a hash", [](SourceNode& n) { n.role = "main"; n.key = "#3"; }, ""},
      {"a div never gets an id", [](SourceNode& n) { n.key = "box"; }, ""},
      {"link, escaped",
       [](SourceNode& n) { n.visual.link_target = "https://x.test/?q=\"a\"&b='c'"; },
       " href=\"https://x.test/?q=&quot;a&quot;&amp;b='c'\""},
      {"relative and mail links",
       [](SourceNode& n) { n.visual.link_target = "../docs#top"; },
       " href=\"../docs#top\""},
      {"a link of another scheme is dropped", [](SourceNode& n) { n.visual.link_target = "javascript:alert(1)"; }, ""},
      {"a scheme hidden by white space and case is dropped",
       [](SourceNode& n) { n.visual.link_target = " JaVa\tScRiPt:alert(1)"; },
       ""},
      {"data and file links are dropped", [](SourceNode& n) { n.visual.link_target = "file:///etc/passwd"; }, ""},
      {"image", image("img/a b.png"),
       " src=\"img/a b.png\" alt=\"\" width=\"100\" height=\"20\" decoding=\"async\""},
      {"image of another scheme keeps its other attributes", image("javascript:x"),
       " alt=\"\" width=\"100\" height=\"20\" decoding=\"async\""},
      {"image with label, srcset, rounding and a top past 900",
       [](SourceNode& n) {
         n.paint.decoration.make_mut().image = el::ImageSource{.source = "https://x.test/a.png", .srcset = "a.png 1x, b.png 2x"};
         n.visual.label = "A \"cat\"";
         // The width 120.5 rounds up to 121, and the height 1000.49 - 900.5 = 99.99 rounds to 100.
         // The top at 900.5 is just past the limit for lazy loading.
         n.rect = {0, 900.5f, 120.5f, 1000.49f};
       },
       " src=\"https://x.test/a.png\" alt=\"A &quot;cat&quot;\" width=\"121\" height=\"100\" decoding=\"async\" "
       "srcset=\"a.png 1x, b.png 2x\" loading=\"lazy\""},
      {"an image at 900 points is not lazy",
       [](SourceNode& n) {
         n.paint.decoration.make_mut().image = el::ImageSource{.source = "a.png"};
         // The top sits exactly on the limit, which is not enough for lazy loading.
         n.rect = {0, 900, 10, 910};
       },
       " src=\"a.png\" alt=\"\" width=\"10\" height=\"10\" decoding=\"async\""},
      {"blank label", [](SourceNode& n) { n.visual.label = "   "; }, ""},
      {"label keeps its spaces", [](SourceNode& n) { n.visual.label = " a "; }, " aria-label=\" a \""},
      {"image role", [](SourceNode& n) { n.role = "image"; n.visual.label = "Logo"; }, " role=\"img\" aria-label=\"Logo\""},
      {"no aria-label on a link",
       [](SourceNode& n) {
         n.visual.link_target = "/";
         n.visual.label = "Home";
       },
       " href=\"/\""},
      {"hidden", [](SourceNode& n) { n.visual.hidden = true; }, " aria-hidden=\"true\""},
  };
  for (const Case& c : cases) {
    Source s;
    s.nodes = {node({}, "r")};
    // Each case changes a fresh root node, so no setting carries over from the case before.
    c.set(s.nodes[0]);
    EXPECT_EQ(element_html(s).at(0).attributes, c.want) << c.name;
  }

  // A text leaf is read by its own content, so its label is not written.
  Source labelled_text;
  labelled_text.nodes = {text_node({}, "t", "hi")};
  labelled_text.nodes[0].visual.label = "Label";
  EXPECT_EQ(element_html(labelled_text)[0].attributes, "");
}

TEST(ExportElementHtml, DeclarationsAndInnerMarkup) {
  Source s;
  s.nodes = {node({}, "r"), text_node(0, "r/t", "a&b"), node(0, "r/shape"), node(0, "r/img")};
  // The root and its text child ask for the same width, which shows that only the root's is
  // replaced by 100%.
  s.nodes[0].style.size.width = box_layout::Length::points(50);
  s.nodes[1].style.size.width = box_layout::Length::points(50);
  s.nodes[2].paint.decoration.make_mut().shape = el::Rc<el::Shape>::make(el::Shape{});
  s.nodes[3].paint.decoration.make_mut().image = el::ImageSource{.source = "a.png", .fit = el::ImageFit::Fill};
  const auto els = element_html(s);
  ASSERT_EQ(els.size(), 4u);
  EXPECT_EQ(els[0].declarations.at(0), (css::Declaration{"width", "100%"}));  // the root
  EXPECT_EQ(els[1].declarations.at(0), (css::Declaration{"width", "50px"}));
  EXPECT_EQ(els[1].declarations.at(1).name, "display");  // then the font declarations
  EXPECT_EQ(els[1].inner_html, "a&amp;b");
  EXPECT_TRUE(els[1].has_text);
  // Compares only the start, up to the view box's size taken from the node's rectangle; the rest
  // of the drawing is not pinned down here.
  EXPECT_EQ(els[2].inner_html->substr(0, 24), "<svg viewBox=\"0 0 100 20");
  // The fit has to come last, after the layout and paint declarations.
  EXPECT_EQ(els[3].declarations.back(), (css::Declaration{"object-fit", "fill"}));
  EXPECT_EQ(els[3].inner_html, std::nullopt);
  EXPECT_FLOAT_EQ(els[3].width, 100);
}

}  // namespace
}  // namespace kelp::export_::a11y
