/*
 * Prepares the list of layout widths for the HTML command and words its closing report.
 */
#include "kelp/export/html_command.h"

#include <algorithm>
#include <compare>
#include <cmath>

#include "kelp/export/css_values.h"

namespace kelp::export_ {

std::vector<float> html_widths(std::vector<float> requested) {
  // A plain less-than is no valid sort order once NaN is present; the total order places it too.
  // It also tells -0 from +0, so both stay.
  const auto total_less = [](float a, float b) { return std::strong_order(a, b) < 0; };
  // Sorting has to come first, because std::unique removes only neighbouring repeats: {640, 360,
  // 640} becomes {360, 640}.
  std::sort(requested.begin(), requested.end(), total_less);
  requested.erase(std::unique(requested.begin(), requested.end(),
                              [](float a, float b) { return std::strong_order(a, b) == 0; }),
                  requested.end());
  return requested;
}

std::string wrote_message(std::string_view path, std::size_t elements, std::span<const float> widths) {
  std::string list;
  for (const float w : widths) {
    std::string text = css::shortest(w);
    // At least one digit after the point, as 360.0; "nan" and "inf" stay words.
    if (std::isfinite(w) && text.find('.') == std::string::npos) text += ".0";
    list += (list.empty() ? "" : ", ") + text;
  }
  return "kelp: wrote " + std::string(path) + " (" + std::to_string(elements) + " elements, widths [" + list + "])\n";
}

}  // namespace kelp::export_
