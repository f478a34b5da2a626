#pragma once
// The service origin from TALVO_API_URL: https, or plain http only on a
// loopback IP; nothing but scheme, host and port.

#include <expected>
#include <optional>
#include <string>

#include "base/error.h"

namespace talvo::transcription {

// The normalised origin ("https://host[:port]", no trailing "/") of the
// variable's value; none means the variable is unset or not Unicode.
std::expected<std::string, base::Error> api_origin_from(const std::optional<std::string>& value);

// True when the origin's host is a loopback IP literal (127/8 or ::1).
bool is_loopback_origin(const std::string& origin);

}  // namespace talvo::transcription
