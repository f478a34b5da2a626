#pragma once
// Replaces spoken commands in a transcript with the characters they name.

#include <span>
#include <string>
#include <string_view>

#include "spoken/spoken_rule.h"

namespace talvo::spoken {

std::string apply_spoken_rules(std::string_view text, std::span<const SpokenRule> table);

}  // namespace talvo::spoken
