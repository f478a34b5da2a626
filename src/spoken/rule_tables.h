#pragma once
// The two fixed tables of spoken commands, tried in their order.

#include <span>

#include "spoken/spoken_rule.h"

namespace talvo::spoken {

// new paragraph, new line, line break, open quote, close quote.
std::span<const SpokenRule> line_breaks_and_quotes_rules();
// hashtag, at sign, underscore, hyphen, slash, comma, semicolon, colon.
std::span<const SpokenRule> symbol_rules();

}  // namespace talvo::spoken
