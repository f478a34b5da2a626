/*
 * Puts a style sheet and a body into a copy of an HTML template. The style goes in first, and the
 * place for the body is then searched in the result.
 */
#include "kelp/export/page_template.h"

namespace kelp::tooling::html {

std::string fill_template(std::string_view page_template, std::string_view css, std::string_view body) {
  std::string out(page_template);
  const std::string style = "<style data-kelp-static>" + std::string(css) + "</style>";
  if (const auto at = out.find(kCssMarker); at != std::string::npos) {
    out.replace(at, kCssMarker.size(), style);
  } else if (const auto head = out.find("</head>"); head != std::string::npos) {
    out.insert(head, style);
  } else {
    out.insert(0, style);
  }
  if (const auto at = out.find(kBodyMarker); at != std::string::npos) {
    out.replace(at, kBodyMarker.size(), body);
    return out;
  }
  const auto tag = out.find("<body");
  // The search for ">" starts at the tag, so attributes are skipped and the body lands before any
  // content already there.
  const auto close = tag == std::string::npos ? std::string::npos : out.find('>', tag);
  if (close != std::string::npos) {
    out.insert(close + 1, body);
  } else {
    out += body;
  }
  return out;
}

}  // namespace kelp::tooling::html
