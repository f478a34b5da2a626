#pragma once
// The kind of a temporary service failure: sending the same request again (for
// a recording, with the same idempotency key) may succeed. Callers test
// `err.is<RetryableError>()`; the text is the sentence it carries.

#include <string>

namespace talvo::transcription {

struct RetryableError {
  std::string sentence;

  std::string message() const { return sentence; }
};

}  // namespace talvo::transcription
