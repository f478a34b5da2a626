#pragma once
// The HTML file around an exported page: a template with two markers that
// receive the style sheet and the body.

#include <string>
#include <string_view>

namespace kelp::tooling::html {

inline constexpr std::string_view kCssMarker = "<!-- kelp:css -->";
inline constexpr std::string_view kBodyMarker = "<!-- kelp:body -->";

// The template used when the command names none.
inline constexpr std::string_view kDefaultTemplate =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
    "content=\"width=device-width,initial-scale=1\"><style>:root{--kelp-sans:system-ui,sans-serif;"
    "--kelp-mono:ui-monospace,monospace}body{margin:0}</style><!-- kelp:css --></head><body><!-- kelp:body "
    "--></body></html>";

// The style sheet goes to the CSS marker, else before "</head>", else to the
// front; the body to the body marker, else after the body tag, else to the end.
std::string fill_template(std::string_view page_template, std::string_view css, std::string_view body);

}  // namespace kelp::tooling::html
