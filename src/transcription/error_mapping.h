#pragma once
// The service's error answers as sentences: every status and error code has
// one; the user never sees codes or statuses.

#include <string>
#include <string_view>

#include "base/error.h"
#include "http/client.h"

namespace talvo::transcription {

inline constexpr std::size_t kErrorBodyLimit = 8192;
inline constexpr unsigned kDailyWordAllowance = 500;
// What a user reads when the service asks the app to slow down.
inline constexpr std::string_view kBusy = "Talvo is busy. Wait before you try again.";

// The `error.code` text of an error answer (its first 8,192 bytes); empty when there is none.
std::string read_error_code(const http::Response& response);

// The error of a transcription, session or statistics answer outside 200 to 299
// (not 401): a TemporaryFailure for 429 and 5xx without an upstream code, else plain.
base::Error map_api_error(const http::Response& response);

}  // namespace talvo::transcription
