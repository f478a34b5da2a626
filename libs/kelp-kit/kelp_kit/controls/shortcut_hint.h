#pragma once
// The text a button shows for its keyboard shortcut in its tooltip and
// announces as its key shortcut.

#include <string>
#include <string_view>

namespace kelp_kit {

// A chord text such as "mod+c" shown as its label parts joined with "+"
// ("Ctrl+C"); any other text is shown as typed, trimmed of Unicode white space.
std::string shortcut_hint(std::string_view shortcut);

}  // namespace kelp_kit
