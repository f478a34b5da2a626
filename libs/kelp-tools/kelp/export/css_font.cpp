/*
 * Turns the style of a text body into CSS declarations, added to the end of a list the caller
 * owns. The font function writes family, size, weight, line height, colour and alignment, then
 * hands over to add_whitespace for wrapping and truncation. The list should already hold the
 * layout declarations, because a display found there is kept.
 */
#include "kelp/export/css_font.h"

#include <algorithm>
#include <string>

#include "kelp/export/escape.h"

namespace kelp::export_::css {

namespace {

std::string family_text(const el::FontFamily& f) {
  switch (f.kind) {
    case el::FontFamilyKind::Sans:
      return "var(--kelp-sans)";
    case el::FontFamilyKind::Named:
      return "\"" + escape_html(f.name) + "\"";
    default:
      return "var(--kelp-mono)";
  }
}

void add_whitespace(const el::TextBody& body, Declarations& list) {
  // Truncation wins over wrap and break_anywhere: the early return leaves both unread.
  if (body.truncate != 0) {
    list.push_back({"white-space", "pre"});
    list.push_back({"overflow", "hidden"});
    list.push_back({"text-overflow", "ellipsis"});
    return;
  }
  list.push_back({"white-space", body.wrap != 0 ? "pre-wrap" : "pre"});
  if (body.break_anywhere != 0) list.push_back({"overflow-wrap", "anywhere"});
}

}  // namespace

void font(const el::TextBody& body, Declarations& list) {
  const el::TextStyle& s = body.style;
  if (std::none_of(list.begin(), list.end(), [](const Declaration& d) { return d.name == "display"; }))
    list.push_back({"display", "block"});
  list.push_back({"font-family", family_text(s.family)});
  list.push_back({"font-size", px(s.size)});
  list.push_back({"font-weight", number(s.weight)});
  // A line height that is not positive becomes 1.25 times the size: size 16 with line height 0
  // gives 20px.
  list.push_back({"line-height", px(s.line_height > 0.0f ? s.line_height : 1.25f * s.size)});
  if (s.letter_spacing != 0.0f) list.push_back({"letter-spacing", px(s.letter_spacing)});
  if (s.italic != 0) list.push_back({"font-style", "italic"});
  list.push_back({"color", hex_color(body.color)});
  if (body.align == el::TextAlign::centre) list.push_back({"text-align", "center"});
  if (body.align == el::TextAlign::end) list.push_back({"text-align", "right"});
  // Written after the align lines: the later declaration of a name counts, so justify overrides
  // centre and end.
  if (body.justify != 0) list.push_back({"text-align", "justify"});
  add_whitespace(body, list);
}

}  // namespace kelp::export_::css
