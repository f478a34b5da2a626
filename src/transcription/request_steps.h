#pragma once
// Small pieces that the service requests share.

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"
#include "http/client.h"

namespace talvo::transcription {

inline constexpr std::chrono::seconds kAccountDataTimeLimit{10};

// A lower-case phrase for a failed exchange, kept as the cause of a sentence.
std::string failure_text(http::SendFailure failure);

bool successful(const http::Response& response);

// `sentence`, with the failure's phrase as its cause.
base::Error with_cause(std::string_view sentence, http::SendFailure failure);
// `sentence` alone.
base::Error plain(std::string_view sentence);

}  // namespace talvo::transcription
