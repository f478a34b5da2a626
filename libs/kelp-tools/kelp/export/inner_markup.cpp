/*
 * Turns a text body into HTML runs and a shape into inline SVG. Text is cut at the usable span and
 * link bounds, so between two neighbouring cuts neither the style nor the link can change;
 * text_runs looks up both for each segment and keeps an anchor open while the link stays the same.
 * Shape items are walked in order, with neighbouring fills of one colour gathered in a pending
 * path. That path has to be written before a stroke or another colour, because later SVG elements
 * paint over earlier ones.
 */
#include "kelp/export/inner_markup.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "kelp/export/css_values.h"
#include "kelp/export/escape.h"

namespace kelp::export_::css {

namespace {

std::string join_blank(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += " ";
    out += p;
  }
  return out;
}

// Segment bounds: the text's ends and every span and link bound that lies
// on a character boundary inside the text.
std::vector<std::uint32_t> cut_points(const el::TextBody& body) {
  const auto size = static_cast<std::uint32_t>(body.text.size());
  std::vector<std::uint32_t> cuts = {0, size};
  for (const el::TextSpan& s : body.spans) cuts.insert(cuts.end(), {s.start, s.end});
  for (const el::TextLink& l : body.links) cuts.insert(cuts.end(), {l.range.start, l.range.end});
  // Offsets count bytes, and a UTF-8 byte of the form 10xxxxxx continues a character, so a cut
  // there would split it. In "\xC3\xA9x" cut 1 lands on 0xA9 and goes, and cut 9 lies past the
  // size 3 and goes. A cut at the size itself stays and reads no byte.
  std::erase_if(cuts, [&](std::uint32_t c) {
    return c > size || (c < size && (static_cast<unsigned char>(body.text[c]) & 0xC0) == 0x80);
  });
  std::sort(cuts.begin(), cuts.end());
  // unique drops only neighbours, hence the sort before it. Empty text leaves the single cut 0 and
  // so no segment.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

std::optional<std::size_t> link_of(const el::TextBody& body, std::uint32_t a, std::uint32_t b) {
  for (std::size_t i = 0; i < body.links.size(); ++i) {
    const el::TextLink& l = body.links[i];
    // A link that is not allowed is passed over, so a later link covering the same segment can
    // still take it.
    if (l.range.start <= a && l.range.end >= b && link_allowed(l.target)) return i;
  }
  return std::nullopt;
}

const el::TextSpan* span_of(const el::TextBody& body, std::uint32_t a, std::uint32_t b) {
  const el::TextSpan* found = nullptr;
  // No early exit: where spans overlap, the last covering one in the list wins and styles are not
  // merged, while link_of takes the first link.
  for (const el::TextSpan& s : body.spans)
    if (s.start <= a && s.end >= b) found = &s;
  return found;
}

// A span that sets nothing gives an empty string, which text_runs takes as "no wrapper needed".
std::string span_style(const el::TextSpan& s) {
  std::string out;
  if (s.weight) out += "font-weight:" + number(*s.weight) + ";";
  if (s.code) out += "font-family:var(--kelp-mono);";
  if (s.size) out += "font-size:" + px(*s.size) + ";";
  if (s.color) out += "color:" + hex_color(*s.color) + ";";
  if (s.background) out += "background:" + hex_color(*s.background) + ";border-radius:3px;padding:0 " + px(s.background_padding) + ";";
  // An underline colour of all zeros stands for the text colour, which CSS
  // gives an underline without a colour.
  if (s.underline)
    out += *s.underline == el::Color{} ? "text-decoration:underline;"
                                      : "text-decoration:underline " + hex_color(*s.underline) + ";";
  if (s.italic != 0) out += "font-style:italic;";
  while (out.ends_with(';')) out.pop_back();
  return out;
}

}  // namespace

std::string text_runs(const el::TextBody& body) {
  const std::vector<std::uint32_t> cuts = cut_points(body);
  std::string out;
  std::optional<std::size_t> open;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::uint32_t a = cuts[i], b = cuts[i + 1];
    const std::optional<std::size_t> link = link_of(body, a, b);
    // Links are compared by index, so neighbouring segments of one link share an anchor, while two
    // links with equal targets get one each. The old anchor closes before the next opens, as HTML
    // anchors cannot nest.
    if (link != open) {
      if (open) out += "</a>";
      if (link) out += "<a href=\"" + escape_html(body.links[*link].target) + "\">";
      open = link;
    }
    // Escaping comes after cutting, because the cuts are offsets into the raw text.
    const std::string text = escape_html(std::string_view(body.text).substr(a, b - a));
    const el::TextSpan* span = span_of(body, a, b);
    const std::string style = span ? span_style(*span) : std::string();
    out += style.empty() ? text : "<span style=\"" + style + "\">" + text + "</span>";
  }
  if (open) out += "</a>";
  return out;
}

std::vector<std::string> point_list(std::span<const el::Point> points) {
  std::vector<std::string> out;
  out.reserve(points.size());
  for (const el::Point& p : points) out.push_back(number(p.x) + "," + number(p.y));
  return out;
}

void svg_path(std::optional<PendingPath>& pending, std::string& out) {
  if (!pending) return;
  out += "<path fill=\"" + hex_color(pending->color) + "\" d=\"" + pending->data + "\"/>";
  pending.reset();
}

std::string svg_shape(const el::Shape& shape, float width, float height) {
  const el::ViewBox view = shape.view_box.value_or(el::ViewBox{width, height});
  std::string out = "<svg viewBox=\"0 0 " + number(view.width) + " " + number(view.height) +
                    "\" preserveAspectRatio=\"none\" width=\"100%\" height=\"100%\" aria-hidden=\"true\" "
                    "focusable=\"false\" shape-rendering=\"crispEdges\">";
  std::optional<PendingPath> pending;
  for (const el::ShapeItem& item : shape.items) {
    if (const auto* fill = std::get_if<el::Fill>(&item)) {
      if (!pending || !(pending->color == fill->color)) {
        svg_path(pending, out);
        pending = PendingPath{.color = fill->color, .data = {}};
      }
      // Each fill is a closed subpath of its own; the points after the first are implicit line
      // commands, as in "M0,0 1,0 1,1Z".
      pending->data += "M" + join_blank(point_list(fill->points)) + "Z";
      continue;
    }
    const auto& stroke = std::get<el::Stroke>(item);
    svg_path(pending, out);
    out += std::string("<") + (stroke.closed ? "polygon" : "polyline") + " fill=\"none\" stroke=\"" +
           hex_color(stroke.color) + "\" stroke-width=\"" + number(stroke.width) + "\" stroke-linecap=\"" +
           (stroke.round ? "round" : "butt") +
           "\" stroke-linejoin=\"round\" vector-effect=\"non-scaling-stroke\" points=\"" +
           join_blank(point_list(stroke.points)) + "\"/>";
  }
  // Fills at the end of the list have no later item to flush them.
  svg_path(pending, out);
  return out + "</svg>";
}

}  // namespace kelp::export_::css
