// Service answers are outside input: any body, under any status, must end in
// a sentence (or a value), never in a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "transcription/error_mapping.h"
#include "transcription/reports.h"
#include "transcription/service_responses.h"
#include "transcription/transcription_requests.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  talvo::http::Response response;
  response.status = static_cast<std::uint16_t>(100 + (data[0] | (data[1] << 8)) % 500);
  response.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  (void)talvo::transcription::map_api_error(response);
  (void)talvo::transcription::Page::from_json(response.body);
  (void)talvo::transcription::SessionStatus::from_json(response.body);
  if (auto transcript = talvo::transcription::Transcript::from_json(response.body)) {
    (void)talvo::transcription::finish_transcript(std::move(*transcript));
  }
  return 0;
}
