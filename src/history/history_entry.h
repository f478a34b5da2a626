#pragma once
// One saved transcript of the local history.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace json {
class Reader;
}

namespace talvo::history {

struct HistoryEntry {
  std::string id;               // the dictation's request id
  std::int64_t timestamp_ms = 0;  // wall-clock time, ms since the Unix epoch (UTC)
  std::uint64_t duration_ms = 0;
  std::string text;             // as pasted, after the transcript rules
  std::string scope;            // the account scope it was made under
  std::optional<std::uint64_t> transcribed_words;
  std::optional<std::string> heard;  // what the service reported it heard
  std::vector<std::string> rules;    // rewrites requested for the dictation
  bool reported = false;

  // Optional parts are left out when none, empty or false.
  void to_json(std::string& out) const;
  // Unknown keys are skipped so that entries of later versions keep loading.
  static std::expected<HistoryEntry, base::Error> from_json(json::Reader& reader);

  bool operator==(const HistoryEntry&) const = default;
};

// from_json's reading into a default-constructed entry, so that the list of
// entries reads each one in its place.
std::expected<void, base::Error> read_in_place(json::Reader& reader, HistoryEntry& fresh);

}  // namespace talvo::history
