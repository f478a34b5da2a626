/*
 * Turns 0x1F bytes into spaces or drops them; text without one comes back as a view of the
 * caller's bytes, which must then outlive the result.
 */
#include "kelp/el/unit_separators.h"

#include <algorithm>

namespace kelp::el {

ShownText unit_separators_to_spaces(std::string_view text) {
  if (text.find('\x1f') == std::string_view::npos) return ShownText(text);
  std::string copy(text);
  std::replace(copy.begin(), copy.end(), '\x1f', ' ');
  return ShownText(std::move(copy));
}

std::string strip_unit_separators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != '\x1f') out.push_back(c);
  }
  return out;
}

}  // namespace kelp::el
