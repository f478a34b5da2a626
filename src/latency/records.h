#pragma once
// One latency diagnostic of a dictation attempt, and its stored form in latency.json.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "json/enum_field.h"
#include "transcription/records/model.h"

namespace talvo::latency {

enum class UploadMode : std::uint8_t { streaming, file };
enum class Outcome : std::uint8_t { transcribed, pasted, paste_failed, transcription_failed, discarded };

struct Sample {
  std::string attempt_id;  // a new UUID for every attempt, retries included
  std::string request_id;  // the recording's Idempotency-Key
  std::uint16_t retry_number = 0;
  UploadMode mode = UploadMode::streaming;
  std::optional<transcription::Model> model;
  Outcome outcome = Outcome::transcribed;
  std::int64_t recorded_at_ms = 0;
  std::uint64_t attempt_ms = 0;
  std::optional<std::uint64_t> release_to_result_ms;
  std::optional<std::uint64_t> result_to_paste_ms;
  std::optional<std::uint64_t> release_to_paste_ms;
  std::optional<std::uint64_t> release_to_failure_ms;
  std::optional<std::uint64_t> release_to_sealed_ms;
  std::optional<std::uint64_t> backlog_bytes_at_release;
  std::optional<std::uint64_t> release_to_upload_end_ms;
  std::optional<std::uint32_t> sample_rate;

  // All sixteen keys, null for every absent value.
  void to_json(std::string& out) const;
  // Strict: an unknown key fails.
  static std::expected<Sample, base::Error> from_json(json::Reader& reader);
  // Nothing, or "Invalid latency timing.", "Invalid latency model." or "Invalid latency outcome.".
  std::expected<void, base::Error> validate() const;

  bool operator==(const Sample&) const = default;
};

struct Stored {
  std::string scope;
  Sample sample;
  bool uploaded = false;

  void to_json(std::string& out) const;
  static std::expected<Stored, base::Error> from_json(json::Reader& reader);

  bool operator==(const Stored&) const = default;
};

// The whole content of latency.json.
void write_stored_list(std::string& out, std::span<const Stored> stored);
// The body of the latency upload.
void write_sample_list(std::string& out, std::span<const Sample> samples);
// Reads the whole content of latency.json.
std::expected<std::vector<Stored>, base::Error> read_stored_list(std::string_view text);

}  // namespace talvo::latency

template <>
struct json::EnumTexts<talvo::latency::UploadMode> {
  static constexpr std::string_view name = "UploadMode";
  static constexpr std::array<std::string_view, 2> texts{"streaming", "file"};
};
template <>
struct json::EnumTexts<talvo::latency::Outcome> {
  static constexpr std::string_view name = "Outcome";
  static constexpr std::array<std::string_view, 5> texts{"transcribed", "pasted", "paste_failed",
                                                         "transcription_failed", "discarded"};
};
