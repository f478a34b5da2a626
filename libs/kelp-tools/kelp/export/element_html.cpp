/*
 * Walks a flattened element tree once, front to back, and turns the nodes that belong on the page
 * into records of tag, attributes, CSS declarations and inner markup. The nodes lie depth first,
 * so a subtree is an unbroken run and a node that is left out takes its descendants along in one
 * jump. A stack of elements whose subtree is still running gives both a record's depth and the
 * inline context that decides between block and phrasing tags. With a modal mask, the set of kept
 * nodes is worked out before the walk starts.
 */
#include "kelp/export/element_html.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kelp/export/css_font.h"
#include "kelp/export/css_layout.h"
#include "kelp/export/css_paint.h"
#include "kelp/export/escape.h"
#include "kelp/export/inner_markup.h"

namespace kelp::export_::a11y {

namespace {

// Once finished entries are popped, the stack of these holds just the exported ancestors of the
// node at hand.
struct OpenElement {
  std::size_t end;  // the first node after its subtree
  std::string_view tag;
};

// The first node after `i`'s subtree. Nodes come depth first, so the subtree
// is the run of following nodes whose parent lies inside it.
std::size_t subtree_end(const std::vector<SourceNode>& nodes, std::size_t i) {
  // With the parents {none, 0, 1, 0}, node 1 ends at 3: node 2 has parent 1, inside the run, while
  // node 3 has parent 0, before it. A leaf gives i + 1, so the walk always moves forward.
  std::size_t j = i + 1;
  while (j < nodes.size() && nodes[j].parent && *nodes[j].parent >= i && *nodes[j].parent < j) ++j;
  return j;
}

// With a modal mask, the nodes the mask keeps and the ancestors that hold them:
// the modal layer's own ancestors are left unmarked, yet without them the page
// would hold nothing at all. Parents come before their children, so one pass
// from the end carries each kept node to its parent.
std::vector<std::uint8_t> kept_by_mask(const Source& source) {
  const std::vector<SourceNode>& nodes = source.nodes;
  const std::vector<std::uint8_t>& mask = *source.mask;
  std::vector<std::uint8_t> kept(nodes.size(), 0);
  for (std::size_t i = nodes.size(); i-- > 0;) {
    // The mask may be shorter than the node list; nodes beyond its end count as unmarked.
    if (i < mask.size() && mask[i] == 1) kept[i] = 1;
    // Runs after the node's own mark is set, and by then its children have already passed theirs
    // up. A parent index at or after the node is ignored, since that entry has already been
    // visited.
    if (kept[i] != 0 && nodes[i].parent && *nodes[i].parent < i) kept[*nodes[i].parent] = 1;
  }
  return kept;
}

// The kept list is empty when there is no mask, so the mask has to be tested before it is indexed.
// The opacity limit is inclusive: 0.01 is left out, 0.02 stays.
bool left_out(const Source& source, const std::vector<std::uint8_t>& kept, std::size_t i) {
  const SourceNode& n = source.nodes[i];
  if (n.excluded || n.leaving || n.paint.opacity <= 0.01f || n.has_edit) return true;
  return source.mask && kept[i] == 0;
}

// Searches the whole stack and not just the parent: a box may sit between the text element and
// this node, and an HTML parser closes an open p as soon as it meets another p or a div. Entries
// that have ended must be popped first, or a finished paragraph would turn its following siblings
// into spans.
bool inline_context(const std::vector<OpenElement>& open) {
  static constexpr std::array<std::string_view, 9> kPhrasing = {"span", "a", "p", "h1", "h2", "h3", "h4", "h5", "h6"};
  return std::any_of(open.begin(), open.end(), [](const OpenElement& e) {
    return std::find(kPhrasing.begin(), kPhrasing.end(), e.tag) != kPhrasing.end();
  });
}

std::string_view heading_tag(std::optional<std::uint32_t> level) {
  static constexpr std::array<std::string_view, 6> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};
  if (!level) return "h2";
  // Clamping before the subtraction keeps level 0 from wrapping around: 0 gives h1, 3 gives h3 and
  // 9 gives h6.
  return kHeadings[std::clamp<std::uint32_t>(*level, 1, 6) - 1];
}

// The result points into the node's decoration, so it holds only while the source is alive and
// unchanged. A node with children is treated as a plain box even if it has an image source.
const el::ImageSource* image_of(const SourceNode& n, bool has_children) {
  const el::Decoration* d = n.paint.decoration.get();
  return !has_children && d != nullptr && d->image ? &*d->image : nullptr;
}

struct Tag {
  std::string_view name;
  bool may_have_id;  // landmarks, links and headings
};

// The first match wins, so the order matters: a landmark role beats a link target, and a link
// target beats a heading role. Landmarks, links and headings ignore the inline context; only plain
// boxes and text switch to span in it.
Tag choose_tag(const SourceNode& n, const el::ImageSource* image, bool in_inline) {
  if (auto landmark = landmark_tag(n.role)) return {*landmark, true};
  if (n.visual.link_target) return {"a", true};
  if (n.role == "heading") return {heading_tag(n.visual.heading_level), true};
  if (image != nullptr) return {"img", false};
  if (!n.text) return {in_inline ? "span" : "div", false};
  return {in_inline ? "span" : "p", false};
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::string attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + escape_html(value) + "\"";
}

void image_attributes(const SourceNode& n, const el::ImageSource& image, std::string& out) {
  if (link_allowed(image.source)) out += attribute("src", image.source);
  // Written even without a label, because readers take an empty alt as decoration but may read out
  // the file name when alt is absent.
  out += attribute("alt", n.visual.label.value_or(""));
  out += attribute("width", css::shortest(std::round(n.rect.width())));
  out += attribute("height", css::shortest(std::round(n.rect.height())));
  out += attribute("decoding", "async");
  if (image.srcset) out += attribute("srcset", *image.srcset);
  // Measured in layout points from the top of the page; exactly 900 still loads at once.
  if (n.rect.top > 900.0f) out += attribute("loading", "lazy");
}

std::string attributes(const SourceNode& n, const Tag& tag, const el::ImageSource* image) {
  std::string out;
  if (tag.may_have_id)
    if (auto id = html_id(n.key)) out += attribute("id", *id);
  if (n.visual.link_target && link_allowed(*n.visual.link_target)) out += attribute("href", *n.visual.link_target);
  if (image != nullptr) {
    image_attributes(n, *image, out);
  } else if (n.visual.label && !blank(*n.visual.label) && !n.text && tag.name != "a") {
    if (n.role == "img" || n.role == "image") out += attribute("role", "img");
    out += attribute("aria-label", *n.visual.label);
  }
  if (n.visual.hidden) out += attribute("aria-hidden", "true");
  return out;
}

std::string_view object_fit(el::ImageFit fit) {
  switch (fit) {
    case el::ImageFit::Contain:
      return "contain";
    case el::ImageFit::Fill:
      return "fill";
    default:
      return "cover";
  }
}

// The order of the list is kept from layout through paint and font to object-fit, and callers can
// see it.
css::Declarations declarations(const SourceNode& n, bool is_root, std::string_view tag, const el::ImageSource* image) {
  css::Declarations out = css::layout(n.style, is_root);
  css::paint(n.paint, out, n.rect.width(), n.rect.height());
  if (n.text) css::font(*n.text, out);
  if (tag == "img" && image != nullptr) out.push_back({"object-fit", std::string(object_fit(image->fit))});
  return out;
}

// Text wins over a shape. No value means the node has no markup of its own, which differs from an
// empty string.
std::optional<std::string> inner_html(const SourceNode& n) {
  if (n.text) return css::text_runs(*n.text);
  const el::Decoration* d = n.paint.decoration.get();
  if (d != nullptr && d->shape) return css::svg_shape(*d->shape, n.rect.width(), n.rect.height());
  return std::nullopt;
}

}  // namespace

// Roles match exactly, case included. The returned view refers to a string literal, so it outlives
// the argument.
std::optional<std::string_view> landmark_tag(std::string_view role) {
  struct Landmark {
    std::string_view role, tag;
  };
  static constexpr std::array<Landmark, 10> kLandmarks = {{{"main", "main"},
                                                           {"list", "ul"},
                                                           {"listitem", "li"},
                                                           {"banner", "header"},
                                                           {"contentinfo", "footer"},
                                                           {"region", "section"},
                                                           {"article", "article"},
                                                           {"figure", "figure"},
                                                           {"complementary", "aside"},
                                                           {"navigation", "nav"}}};
  for (const Landmark& l : kLandmarks)
    if (l.role == role) return l.tag;
  return std::nullopt;
}

std::optional<std::string> html_id(const std::optional<std::string>& key) {
  if (!key || key->empty()) return std::nullopt;
  // Spelled out as ranges so that the answer does not depend on the locale and bytes above 127 are
  // refused.
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(key->front())) return std::nullopt;
  const bool valid = std::all_of(key->begin(), key->end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
  return valid ? key : std::nullopt;
}

std::vector<StaticElement> element_html(const Source& source) {
  const std::vector<SourceNode>& nodes = source.nodes;
  std::vector<StaticElement> out;
  std::vector<OpenElement> open;
  // Stays empty without a mask; left_out does not index it then.
  const std::vector<std::uint8_t> kept = source.mask ? kept_by_mask(source) : std::vector<std::uint8_t>();
  std::size_t i = 0;
  while (i < nodes.size()) {
    const std::size_t end = subtree_end(nodes, i);
    while (!open.empty() && open.back().end <= i) open.pop_back();
    if (left_out(source, kept, i)) {
      // Nothing was pushed for this node, and its descendants are jumped over too, so the depth of
      // later records still counts exported ancestors only.
      i = end;
      continue;
    }
    const SourceNode& n = nodes[i];
    const el::ImageSource* image = image_of(n, end > i + 1);
    const Tag tag = choose_tag(n, image, inline_context(open));
    out.push_back(StaticElement{.key_path = n.key_path,
                                .tag = tag.name,
                                .attributes = attributes(n, tag, image),
                                .declarations = declarations(n, i == 0, tag.name, image),
                                .inner_html = inner_html(n),
                                .depth = static_cast<std::uint32_t>(open.size()),
                                .width = n.rect.width(),
                                .has_text = static_cast<bool>(n.text)});
    // An img element can't hold content, so it is never opened as an ancestor.
    if (tag.name == "img") {
      i = end;
      continue;
    }
    // Pushed after the record is made, so that the element counts neither toward its own depth nor
    // its own inline context.
    open.push_back({end, tag.name});
    ++i;
  }
  return out;
}

}  // namespace kelp::export_::a11y
