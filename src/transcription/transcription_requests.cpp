/*
 * Uploads a recording to /v1/transcriptions and turns the answer into a transcript or an error
 * with a sentence for the user. The audio goes out either as one body held in memory or as frames
 * pulled from a stream. Both ways get a token first, share the same leading headers and meet again
 * in read_answer, which sorts out failed exchanges, refused statuses and unreadable bodies. The
 * model is handed back through a reference, so the caller can learn it even when the request
 * fails.
 */
#include "transcription/transcription_requests.h"

#include "api/snippet_model/unicode_text.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "transcription/error_mapping.h"
#include "transcription/temporary_failure.h"

namespace talvo::transcription {
namespace {

// The promise rests on the Idempotency-Key header: a retry has to pass the same key again.
constexpr std::string_view kUnreachable = "Could not reach Talvo. Retry will not charge you twice.";
constexpr std::string_view kUnreadable = "Talvo returned an unreadable transcript.";
constexpr std::string_view kNoSpeech = "No speech was recognized. Try a new recording.";
constexpr std::string_view kNotEncoded = "Could not encode this recording as Opus.";
constexpr std::string_view kTooLarge = "Recording exceeds the 25 MB upload limit.";

// A transcript is a few kilobytes; an answer beyond this is not one, and
// reading it whole would only cost memory.
constexpr std::size_t kLargestTranscriptBody = 4u << 20;

// Works on decoded characters, so white space of several bytes is trimmed whole, and then cuts the
// original bytes by offset. For "  hi " begin is 2 and end is 4, so from is 2, to is 3 + 1 = 4,
// and two bytes are kept.
std::string trim_white_space(std::string_view text) {
  const auto scalars = api::snippet_model::decode_utf8(text);
  std::size_t begin = 0;
  std::size_t end = scalars.size();
  while (begin < end && api::snippet_model::is_white_space(scalars[begin].value)) ++begin;
  while (end > begin && api::snippet_model::is_white_space(scalars[end - 1].value)) --end;
  if (begin == end) return {};
  const std::size_t from = scalars[begin].offset;
  const std::size_t to = scalars[end - 1].offset + scalars[end - 1].size;
  return std::string(text.substr(from, to - from));
}

// Accepts printable ASCII and tabs; an empty value passes.
bool header_text(std::string_view value) {
  for (unsigned char c : value) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

// The headers both uploads begin with: zone, rewrite switches, token, key.
std::vector<http::Header> upload_headers(std::string_view token, const base::Uuid& key,
                                         const history::OutputSettings& rewrite) {
  std::vector<http::Header> headers;
  add_time_zone(headers);
  rewrite_header(headers, rewrite);
  headers.push_back(bearer(token));
  headers.push_back({"Idempotency-Key", base::format_uuid(key)});
  return headers;
}

// Steps shared by both uploads once the request went out.
std::expected<Transcript, base::Error> read_answer(const ApiClient& client, std::string_view token,
                                                   std::expected<http::Response, http::SendFailure> sent,
                                                   std::optional<Model>& model) {
  if (!sent) {
    // Only a transport failure is marked as temporary, and it leaves `model` as the caller had it.
    // An answer that was too large or broke off gives a plain error and clears the model.
    if (sent.error() == http::SendFailure::transport) {
      return std::unexpected(base::Error::of(TemporaryFailure{std::string(kUnreachable)}));
    }
    model.reset();
    return std::unexpected(base::Error(std::string(kUnreadable)));
  }
  // Set before the status is looked at, so a refused request still reports its model.
  model = model_headers(*sent);
  // Handled before the general mapping, and with the token that was sent, so the client knows
  // which one was refused.
  if (sent->status == 401) return std::unexpected(client.session_expired(token));
  if (sent->status < 200 || sent->status > 299) return std::unexpected(map_api_error(*sent));
  auto transcript = Transcript::from_json(sent->body);
  if (!transcript) return std::unexpected(transcript.error().context(std::string(kUnreadable)));
  return finish_transcript(std::move(*transcript));
}

http::Request transcription_request(const ApiClient& client, std::vector<http::Header> headers) {
  http::Request request;
  request.method = "POST";
  request.url = client.url("/v1/transcriptions");
  request.headers = std::move(headers);
  request.max_body = kLargestTranscriptBody;
  request.error_body_keep = kErrorBodyLimit;
  return request;
}

}  // namespace

// Both switches give "self-corrections, formatting", one gives its name alone, and with both off
// no header is added.
void rewrite_header(std::vector<http::Header>& headers, const history::OutputSettings& rewrite) {
  std::string names;
  if (rewrite.self_corrections) names = "self-corrections";
  if (rewrite.formatting) names += names.empty() ? "formatting" : ", formatting";
  if (!names.empty()) headers.push_back({"talvo-rewrite", std::move(names)});
}

// Both headers or nothing: if either is missing or holds a character that header_text refuses,
// there is no model.
std::optional<Model> model_headers(const http::Response& response) {
  auto provider = response.header("talvo-provider");
  auto model = response.header("talvo-model");
  if (!provider || !model || !header_text(*provider) || !header_text(*model)) return std::nullopt;
  return Model{std::string(*provider), std::string(*model)};
}

// Text of nothing but white space counts as no speech and is an error. `heard` may shrink to an
// empty string but stays present, so it still differs from an answer without it.
std::expected<Transcript, base::Error> finish_transcript(Transcript transcript) {
  std::string text = trim_white_space(transcript.text);
  if (text.empty()) return std::unexpected(base::Error(std::string(kNoSpeech)));
  transcript.text = std::move(text);
  if (transcript.heard) transcript.heard = trim_white_space(*transcript.heard);
  return transcript;
}

std::expected<Transcript, base::Error> upload_recording_file(const ApiClient& client, UploadAudio audio,
                                                             const base::Uuid& key,
                                                             std::optional<std::string>& account,
                                                             std::optional<Model>& model,
                                                             const history::OutputSettings& rewrite) {
  if (audio.kind == UploadAudio::Kind::WavAsStream) {
    // The stored bytes are turned back into a stream, and upload_pcm_stream then gets its own
    // token, so none is asked for here.
    auto stream = audio_stream::decode_stream_recording(*audio.bytes);
    if (!stream) return std::unexpected(stream.error());
    return upload_pcm_stream(client, std::move(*stream), key, account, model, rewrite);
  }
  // Checked before a token is asked for: an oversized recording never leaves the machine.
  if (audio.bytes->size() > kLargestFileBody) return std::unexpected(base::Error(std::string(kTooLarge)));
  auto token = client.token(account);
  if (!token) return std::unexpected(token.error());
  auto headers = upload_headers(*token, key, rewrite);
  // WavAsStream has returned above; whatever is not Ogg goes out as WAV.
  headers.push_back({"Content-Type", audio.kind == UploadAudio::Kind::Ogg ? "audio/ogg" : "audio/wav"});
  http::Request request = transcription_request(client, std::move(headers));
  // Hands over the pointer rather than copying the recording; audio.bytes must not be used after
  // this.
  request.shared_body = std::move(audio.bytes);
  return read_answer(client, *token, client.http().send(request), model);
}

std::expected<Transcript, base::Error> upload_pcm_stream(const ApiClient& client,
                                                         audio_stream::RecordingStream body, const base::Uuid& key,
                                                         std::optional<std::string>& account,
                                                         std::optional<Model>& model,
                                                         const history::OutputSettings& rewrite) {
  auto token = client.token(account);
  if (!token) return std::unexpected(token.error());
  auto headers = upload_headers(*token, key, rewrite);
  headers.push_back({"Content-Type", std::string(kStreamMediaType)});
  headers.push_back({"talvo-sample-rate", std::to_string(kStreamSampleRate)});
  http::Request request = transcription_request(client, std::move(headers));
  // The upload lasts as long as the recording does, so it gets its own time limit; file uploads
  // keep the request's default.
  request.timeout = kStreamTimeLimit;
  // The HTTP client pulls the frames as the recording grows; a failing stream
  // (cancelled, timed out, broken recorder) aborts the request.
  request.body_source = [&body](std::span<char> destination) -> std::optional<std::size_t> {
    auto n = body.read(destination);
    if (!n) return std::nullopt;
    return *n;
  };
  return read_answer(client, *token, client.http().send(request), model);
}

// Changes `audio` only when it is a plain WAV and the encoding succeeded. Ogg and WavAsStream pass
// through as a success, and after a failure the caller still holds the WAV.
std::expected<void, base::Error> encode_recording(UploadAudio& audio) {
  if (audio.kind != UploadAudio::Kind::Wav) return {};
  auto ogg = talvo_audio::encode::encode_wav_to_ogg_opus(*audio.bytes);
  if (!ogg) return std::unexpected(ogg.error().context(std::string(kNotEncoded)));
  audio = UploadAudio::ogg(std::move(*ogg));
  return {};
}

// Makes a new key on each call, so calling it again for the same WAV is a new request to the
// service and not a retry.
std::expected<std::string, base::Error> transcribe_wav_file(const ApiClient& client, std::string_view wav) {
  auto ogg = talvo_audio::encode::encode_wav_to_ogg_opus(wav);
  if (!ogg) return std::unexpected(ogg.error().context(std::string(kNotEncoded)));
  auto key = base::parse_uuid(base::new_uuid_v4());
  if (!key) return std::unexpected(base::Error("could not make a request id"));
  std::optional<std::string> account;
  std::optional<Model> model;
  history::OutputSettings plain;
  // With both switches off rewrite_header adds nothing, so no rewriting is asked for.
  plain.self_corrections = false;
  plain.formatting = false;
  auto transcript = upload_recording_file(client, UploadAudio::ogg(std::move(*ogg)), *key, account, model, plain);
  if (!transcript) return std::unexpected(transcript.error());
  return std::move(transcript->text);
}

}  // namespace talvo::transcription
