/*
 * Builds the errors that service requests report, from a failure kind or a fixed sentence, and
 * tests an answer's status for success.
 */
#include "transcription/request_steps.h"

namespace talvo::transcription {

std::string failure_text(http::SendFailure failure) {
  switch (failure) {
    case http::SendFailure::transport:
      return "the request could not be sent or no answer arrived";
    case http::SendFailure::too_large:
      return "the answer is too large";
    case http::SendFailure::body:
      return "the answer's body could not be read";
  }
  // Covers a value that no case names, so a phrase is still returned.
  return "the request failed";
}

bool successful(const http::Response& response) { return response.status >= 200 && response.status <= 299; }

// The phrase is the inner error and the sentence is wrapped around it.
base::Error with_cause(std::string_view sentence, http::SendFailure failure) {
  return base::Error(failure_text(failure)).context(std::string(sentence));
}

base::Error plain(std::string_view sentence) { return base::Error(std::string(sentence)); }

}  // namespace talvo::transcription
