#pragma once
// The service's answers that are not account data: a transcript and the session status.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo::transcription {

// The answer of POST /v1/transcriptions.
struct Transcript {
  std::string text;
  std::optional<std::string> heard;

  // Reads a whole response body; text after the value fails.
  static std::expected<Transcript, base::Error> from_json(std::string_view body);

  bool operator==(const Transcript&) const = default;
};

// The answer of GET /v1/session.
struct SessionStatus {
  std::optional<std::string> account_id;
  bool ready = false;

  static std::expected<SessionStatus, base::Error> from_json(std::string_view body);

  bool operator==(const SessionStatus&) const = default;
};

}  // namespace talvo::transcription
