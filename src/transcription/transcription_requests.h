#pragma once
// Sending a recording for transcription: one Ogg Opus or WAV file after the
// recording ended, or a live stream of framed 24 kHz PCM while it is made.
// Both carry the recording's idempotency key, so a retry is never transcribed
// or billed twice.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio_stream/recording_stream.h"
#include "base/error.h"
#include "base/uuid.h"
#include "history/records/output_settings.h"
#include "http/client.h"
#include "transcription/api_client.h"
#include "transcription/records/model.h"
#include "transcription/service_responses.h"

namespace talvo::transcription {

inline constexpr std::size_t kLargestFileBody = 25'000'000;
inline constexpr std::uint32_t kStreamSampleRate = 24'000;
inline constexpr std::string_view kStreamMediaType = "application/vnd.talvo.pcm-stream";
inline constexpr std::chrono::seconds kStreamTimeLimit{190};

// The audio of a finished recording as the upload takes it. The bytes are shared, not copied.
struct UploadAudio {
  enum class Kind { Wav, Ogg, WavAsStream };
  Kind kind = Kind::Ogg;
  std::shared_ptr<const std::string> bytes;

  static UploadAudio wav(std::string bytes) { return {Kind::Wav, std::make_shared<const std::string>(std::move(bytes))}; }
  static UploadAudio ogg(std::string bytes) { return {Kind::Ogg, std::make_shared<const std::string>(std::move(bytes))}; }
  static UploadAudio wav_as_stream(std::string bytes) {
    return {Kind::WavAsStream, std::make_shared<const std::string>(std::move(bytes))};
  }
};

// POST /v1/transcriptions with one file (or, for WavAsStream, as a stream).
// `model` receives the provider and model the service names (none when it
// names none); `account` is the recording's, kept across its retries.
std::expected<Transcript, base::Error> upload_recording_file(const ApiClient& client, UploadAudio audio,
                                                             const base::Uuid& key,
                                                             std::optional<std::string>& account,
                                                             std::optional<Model>& model,
                                                             const history::OutputSettings& rewrite);

// POST /v1/transcriptions with the live recording as a chunked body, sent as it grows.
std::expected<Transcript, base::Error> upload_pcm_stream(const ApiClient& client,
                                                         audio_stream::RecordingStream body, const base::Uuid& key,
                                                         std::optional<std::string>& account,
                                                         std::optional<Model>& model,
                                                         const history::OutputSettings& rewrite);

// Wav becomes Ogg Opus; the others stay. On failure the audio is left as it was.
std::expected<void, base::Error> encode_recording(UploadAudio& audio);

// The command line's transcription of a WAV file: encoded, sent under a new key, its text.
std::expected<std::string, base::Error> transcribe_wav_file(const ApiClient& client, std::string_view wav);

// talvo-rewrite: "self-corrections", "formatting", both joined by ", ", or no header.
void rewrite_header(std::vector<http::Header>& headers, const history::OutputSettings& rewrite);
// talvo-provider and talvo-model, when both are present and printable.
std::optional<Model> model_headers(const http::Response& response);
// The transcript with `text` and `heard` trimmed; an empty text is no speech.
std::expected<Transcript, base::Error> finish_transcript(Transcript transcript);

}  // namespace talvo::transcription
