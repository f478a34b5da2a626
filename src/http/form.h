#pragma once
// application/x-www-form-urlencoded texts: query strings and token request bodies.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvo::http {

// Space becomes "+", everything but ALPHA / DIGIT / "*-._" is percent-encoded.
std::string form_encode(std::string_view text);
// "+" becomes a space, percent escapes are decoded, invalid UTF-8 is replaced by U+FFFD.
std::string form_decode(std::string_view text);
// Pairs split at "&" (empty pieces skipped), name and value split at the first "=".
std::vector<std::pair<std::string, std::string>> form_parse(std::string_view text);
// "a=1&b=2" from pairs, each encoded.
std::string form_serialize(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace talvo::http
