#pragma once
// Script key names: "Enter", "F5" or one character, read into the logical
// key a window host would report for that key.

#include <optional>
#include <string_view>

#include "kelp/el/key.h"

namespace kelp::tooling::key_names {

// The named keys by their exact names (Left, Right, Up and Down are the
// arrows), "F1" to "F24" as function keys, and any text of exactly one
// character as a text key; none for anything else. Names are case-sensitive.
std::optional<el::Key> key_from_name(std::string_view name);

}  // namespace kelp::tooling::key_names
