#pragma once
// The page builder of the static export: the element lists of one view laid
// out at several widths folded into one body and one style sheet, the
// narrowest layout in the base rules and what changes at each wider width in
// "@media (min-width:...)" rules.

#include <string>
#include <string_view>
#include <vector>

#include "kelp/export/static_element.h"

namespace kelp::export_ {

// The element list of the view laid out at one viewport width, in points.
struct WidthEntry {
  float width = 0;
  std::vector<StaticElement> elements;
};

struct ExportPage {
  std::string body;
  std::string css;
};

// At most this many widths are used; the classes of the n-th width start
// with the n-th letter from "a".
inline constexpr std::size_t kMaxWidths = 6;

// The rules every exported page starts with: every element a relative flex
// box without margin, padding, border or minimum width.
inline constexpr std::string_view kResetCss =
    "[data-kelp-static],[data-kelp-static] *{box-sizing:border-box;display:flex;position:relative;margin:0;"
    "padding:0;min-width:0;border:0 solid transparent}[data-kelp-static] a{color:inherit;text-decoration:none}"
    "[data-kelp-static] .t>*{display:inline;position:static}[data-kelp-static] img{display:block}"
    ":where([data-kelp-static]) img{height:auto}[data-kelp-static] svg{display:block;position:absolute;inset:0}";

// `entries` sorted by width, ascending, without duplicates; the first is the base.
ExportPage page(const std::vector<WidthEntry>& entries);

}  // namespace kelp::export_
