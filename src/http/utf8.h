#pragma once
// Small UTF-8 helpers for texts that arrive from outside (environment, requests).

#include <string_view>

namespace talvo::http {

bool valid_utf8(std::string_view text);
// Removes Unicode White_Space characters from both ends of valid UTF-8.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace talvo::http
