#pragma once
// The kind of a temporary service failure: sending the same request again (for
// a recording, with the same idempotency key) may succeed. Callers test
// `err.is<TemporaryFailure>()`; the text is the sentence it carries.

#include <string>

#include "base/quoted.h"

namespace talvo::transcription {

struct TemporaryFailure {
  std::string text;

  std::string message() const { return text; }
  // The diagnostic form: the kind's name with the quoted text, TemporaryFailure("...").
  std::string debug() const { return "TemporaryFailure(" + base::quoted(text) + ")"; }
};

}  // namespace talvo::transcription
