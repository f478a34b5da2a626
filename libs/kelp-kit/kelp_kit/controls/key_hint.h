#pragma once
// A keyboard hint: a row of small key caps, one per key name, announced once
// as the names joined by spaces.

#include <string>
#include <vector>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit {

struct Hint {
  std::vector<std::string> keys;  // in display order ("Ctrl", "K", "↵", "Esc")
  bool plain = false;             // caps without a fill
};

El hint_text(Hint hint, const KitTheme& theme);

// What a cap shows for a key name: a single character that round-trips
// through upper and lower case is shown upper-cased, anything else as named.
std::string cap_text(std::string name);

}  // namespace kelp_kit
