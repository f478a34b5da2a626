/*
 * Writes latency samples and their stored form as JSON, reads them back and checks whether a
 * sample makes sense. Writing and reading share the same key names, and reading goes through a
 * field table whose positions select the member to fill. Reading checks the shape of the text,
 * while limits and the agreement between outcome and timings are left to validate, which callers
 * run separately. The list functions wrap the same record code for whole documents.
 */
#include "latency/records.h"

#include "base/uuid.h"
#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::latency {
namespace {

constexpr std::uint64_t kSevenDaysMs = 604'800'000;
constexpr std::uint64_t kMaxBacklogBytes = 5'760'000;  // 120 s of 24 kHz PCM16

}  // namespace

void Sample::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("attempt_id", attempt_id);
  o.field_str("request_id", request_id);
  o.field_u64("retry_number", retry_number);
  o.field_enum("mode", mode);
  o.field_opt_record("model", model);
  o.field_enum("outcome", outcome);
  o.field_i64("recorded_at_ms", recorded_at_ms);
  o.field_u64("attempt_ms", attempt_ms);
  o.field_opt_u64("release_to_result_ms", release_to_result_ms);
  o.field_opt_u64("result_to_paste_ms", result_to_paste_ms);
  o.field_opt_u64("release_to_paste_ms", release_to_paste_ms);
  o.field_opt_u64("release_to_failure_ms", release_to_failure_ms);
  o.field_opt_u64("release_to_sealed_ms", release_to_sealed_ms);
  o.field_opt_u64("backlog_bytes_at_release", backlog_bytes_at_release);
  o.field_opt_u64("release_to_upload_end_ms", release_to_upload_end_ms);
  o.field_opt_u64("sample_rate", sample_rate);
  o.end();
}

std::expected<Sample, base::Error> Sample::from_json(json::Reader& r) {
  // The position in this table is the index passed to the callback below, so adding or moving a
  // key means changing the switch and `timings` with it. The flag marks keys that must be present.
  static constexpr json::Field kFields[] = {
      {"attempt_id", true},
      {"request_id", true},
      {"retry_number", true},
      {"mode", true},
      {"model", false},
      {"outcome", true},
      {"recorded_at_ms", true},
      {"attempt_ms", true},
      {"release_to_result_ms", false},
      {"result_to_paste_ms", false},
      {"release_to_paste_ms", false},
      {"release_to_failure_ms", false},
      {"release_to_sealed_ms", false},
      {"backlog_bytes_at_release", false},
      {"release_to_upload_end_ms", false},
      {"sample_rate", false},
  };
  Sample s;
  // The optional 64-bit members in the order of table entries 8 to 14, so one default case can
  // serve them.
  std::optional<std::uint64_t>* const timings[] = {
      &s.release_to_result_ms,  &s.result_to_paste_ms,       &s.release_to_paste_ms,
      &s.release_to_failure_ms, &s.release_to_sealed_ms,     &s.backlog_bytes_at_release,
      &s.release_to_upload_end_ms};
  auto ok = json::read_record(r, "struct Sample", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, s.attempt_id);
                                  case 1: return json::read_into(r, s.request_id);
                                  case 2: return json::read_into(r, s.retry_number);
                                  case 3: return json::read_into(r, s.mode);
                                  case 4: return json::read_into(r, s.model);
                                  case 5: return json::read_into(r, s.outcome);
                                  case 6: return json::read_into(r, s.recorded_at_ms);
                                  case 7: return json::read_into(r, s.attempt_ms);
                                  // Handled apart from the timings because it is a 32-bit optional
                                  // and cannot be pointed to from `timings`.
                                  case 15: return json::read_into(r, s.sample_rate);
                                  // Index 8 fills `release_to_result_ms` and index 14, the last of
                                  // the seven, `release_to_upload_end_ms`.
                                  default: return json::read_into(r, *timings[i - 8]);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

// Checks limits first, then the model, then the outcome, and returns the first error, so a sample
// with both a bad retry number and a bad model reports the timing message. The ids share that
// message as well.
std::expected<void, base::Error> Sample::validate() const {
  const auto timing = [] { return std::unexpected(base::Error("Invalid latency timing.")); };
  if (retry_number > 10000) return timing();
  if (!base::parse_uuid(attempt_id) || !base::parse_uuid(request_id)) return timing();
  if (attempt_ms > kSevenDaysMs) return timing();
  if (recorded_at_ms < 0) return timing();
  // The backlog is left out here because it counts bytes and has its own limit below. Absent spans
  // pass; exactly 604800000 passes and one more does not.
  for (const auto* span : {&release_to_result_ms, &result_to_paste_ms, &release_to_paste_ms,
                           &release_to_failure_ms, &release_to_sealed_ms, &release_to_upload_end_ms}) {
    if (*span && **span > kSevenDaysMs) return timing();
  }
  if (backlog_bytes_at_release && *backlog_bytes_at_release > kMaxBacklogBytes) return timing();
  // An absent rate is fine, but a present one must lie between 1 and 96000, so 0 cannot stand for
  // unknown.
  if (sample_rate && (*sample_rate < 1 || *sample_rate > 96000)) return timing();

  if (model) {
    // The provider is compared exactly, capitals included, and the length is counted in bytes, so
    // a name of 80 bytes passes and one of 81 fails.
    const bool ok = model->provider == "openai" && !model->model.empty() && model->model.size() <= 80 &&
                    transcription::check_model_chars(model->model);
    if (!ok) return std::unexpected(base::Error("Invalid latency model."));
  }

  const bool result = release_to_result_ms.has_value();
  const bool to_paste = result_to_paste_ms.has_value();
  const bool paste = release_to_paste_ms.has_value();
  const bool failure = release_to_failure_ms.has_value();
  // Starts as false so that an outcome value outside the enum is refused too.
  bool consistent = false;
  switch (outcome) {
    case Outcome::transcribed:
    case Outcome::paste_failed:
    case Outcome::discarded:
      // These three outcomes have a transcript but no completed paste, so the result time must be
      // there and both paste times absent.
      consistent = result && !to_paste && !paste && !failure;
      break;
    case Outcome::pasted:
      if (result && to_paste && paste && !failure) {
        std::uint64_t sum = 0;
        // The three timings must agree exactly: 800 to the result plus 120 to the paste needs 920,
        // and 921 is refused. A sum that overflows counts as inconsistent.
        consistent = !__builtin_add_overflow(*release_to_result_ms, *result_to_paste_ms, &sum) &&
                     sum == *release_to_paste_ms;
      }
      break;
    case Outcome::transcription_failed:
      // Only presence counts here, so a failure after 0 ms is valid.
      consistent = !result && !to_paste && !paste && failure;
      break;
  }
  if (!consistent) return std::unexpected(base::Error("Invalid latency outcome."));
  return {};
}

void Stored::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("scope", scope);
  o.field_record("sample", sample);
  o.field_bool("uploaded", uploaded);
  o.end();
}

std::expected<Stored, base::Error> Stored::from_json(json::Reader& r) {
  // All three keys are required, so an entry without `uploaded` is an error and does not fall back
  // to the member's default of false.
  static constexpr json::Field kFields[] = {{"scope", true}, {"sample", true}, {"uploaded", true}};
  Stored s;
  auto ok = json::read_record(r, "struct Stored", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, s.scope);
                                  // Reads the nested sample by its own strict rules, so an unknown
                                  // key inside it fails the whole entry. Its limits are not
                                  // checked here.
                                  case 1: return json::read_into(r, s.sample);
                                  default: return json::read_into(r, s.uploaded);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

void write_stored_list(std::string& out, std::span<const Stored> stored) { json::write_record_list(out, stored); }

void write_sample_list(std::string& out, std::span<const Sample> samples) {
  json::write_record_list(out, samples);
}

// One bad entry fails the whole list; no partial list is returned. Anything but blanks after the
// closing bracket is an error too.
std::expected<std::vector<Stored>, base::Error> read_stored_list(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) -> std::expected<std::vector<Stored>, base::Error> {
    std::vector<Stored> list;
    if (auto ok = json::read_into(r, list); !ok) return std::unexpected(ok.error());
    return list;
  });
}

}  // namespace talvo::latency
