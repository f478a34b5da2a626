#pragma once
// The records of the report and billing requests.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/uuid.h"
#include "history/records/billing_kind.h"

namespace talvo::transcription {

// The body of POST /v1/reports: what was heard, pasted and meant for one transcript.
struct Report {
  base::Uuid request_id{};
  std::optional<std::string> heard;
  std::string pasted;
  std::string meant;
  std::string reason;  // "missed_correction", "changed_words", "formatting" or "other"
  std::vector<std::string> rules;
  std::string app_version;
  std::optional<std::string> audio;  // the recording file's bytes, sent as Base64

  // One compact object, every key present, in the service's order.
  void to_json(std::string& out) const;
};

using history::BillingKind;

// "portal" or "checkout", the last piece of the request path.
std::string_view billing_path(BillingKind kind);

// The answer of a billing request: the address to open.
struct Page {
  std::string url;

  // One object with a required `url`; unknown keys skipped; only white space after it.
  static std::expected<Page, base::Error> from_json(std::string_view body);
};

}  // namespace talvo::transcription
