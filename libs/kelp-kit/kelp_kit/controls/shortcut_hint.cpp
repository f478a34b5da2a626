/*
 * Trims the shortcut text, parses it as a chord and joins the chord's label parts; a text that
 * does not parse is not an error and comes back trimmed.
 */
#include "kelp_kit/controls/shortcut_hint.h"

#include <expected>
#include <vector>

#include "base/white_space.h"
#include "kelp/tooling/key_names.h"

namespace kelp_kit {
namespace {

// "mod" and "primary" mean Ctrl on this platform.
constexpr std::uint8_t kPrimaryIsCtrl = 2;

std::string joined_label(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    // Tests the output rather than the index, so empty leading parts add no separator.
    if (!out.empty()) out += '+';
    out += p;
  }
  return out;
}

}  // namespace

std::string shortcut_hint(std::string_view shortcut) {
  const std::string_view trimmed = base::trim_white_space(shortcut);
  const auto chord = kelp::tooling::key_names::parse_key(trimmed, kPrimaryIsCtrl);
  if (!chord) return std::string(trimmed);
  return joined_label(chord->label());
}

}  // namespace kelp_kit
