#include "kelp_kit/controls/shortcut_hint.h"

#include <unicode/uchar.h>

#include "kelp/text/span.h"

namespace kelp_kit {

std::string shortcut_hint(std::string_view shortcut) {
  std::size_t first = shortcut.size(), end = 0;
  for (std::size_t i = 0; i < shortcut.size();) {
    const std::size_t at = i;
    const char32_t c = kelp::text::next_code_point(shortcut, i);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) continue;
    if (first == shortcut.size()) first = at;
    end = i;
  }
  if (first >= end) return {};
  return std::string(shortcut.substr(first, end - first));
}

}  // namespace kelp_kit
