#pragma once
// The text a button shows for its keyboard shortcut in its tooltip and
// announces as its key shortcut.

#include <string>
#include <string_view>

namespace kelp_kit {

// The shortcut text with Unicode white space trimmed from both ends.
std::string shortcut_hint(std::string_view shortcut);

}  // namespace kelp_kit
