#include "kelp/export/escape.h"

#include <array>

#include "kelp/el/composites.h"

namespace kelp::export_ {

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

bool link_allowed(std::string_view target) {
  const std::string t = el::normalize_link_target(target);
  // A scheme is a letter followed by letters, digits, "+", "-" or ".", ended
  // by ":"; anything else before the first ":" (or no ":") makes a relative reference.
  std::size_t i = 0;
  const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  if (t.empty() || !letter(t[0])) return true;
  while (i < t.size() && (letter(t[i]) || (t[i] >= '0' && t[i] <= '9') || t[i] == '+' || t[i] == '-' || t[i] == '.'))
    ++i;
  if (i == t.size() || t[i] != ':') return true;
  const std::string_view scheme = std::string_view(t).substr(0, i);
  static constexpr std::array<std::string_view, 3> kAllowed = {"http", "https", "mailto"};
  for (const std::string_view s : kAllowed)
    if (scheme == s) return true;
  return false;
}

}  // namespace kelp::export_
