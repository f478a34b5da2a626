#pragma once
// The playground's icons, painted in the current colour.

#include <string_view>

#include "kelp/text/icon.h"

namespace kelp::playground::icons {

// The icon with the key; a key outside the table stops the program.
const text::IconSource& icon(std::string_view key);

}  // namespace kelp::playground::icons
