// --transcribe-stream-file: a WAV file played into the live streaming path as
// if a microphone delivered it, with the latency figures of the release.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "audio/seal.h"
#include "audio_stream/recording_stream.h"
#include "base/fatal.h"
#include "base/uuid.h"
#include "json/writer.h"
#include "main/modes/modes.h"
#include "talvo_audio/capture/recorder.h"
#include "talvo_audio/pcm/wav_file.h"
#include "talvo_audio/pcm/wav_reader.h"
#include "transcription/api_client.h"
#include "transcription/transcription_requests.h"

namespace talvo::main::modes {
namespace {

using MonoClock = std::chrono::steady_clock;

struct FeederReport {
  MonoClock::time_point release;
  std::uint64_t seal_ms = 0;
  std::uint64_t backlog_bytes = 0;
  std::expected<std::string, base::Error> sealed = std::string();
  bool stopped = false;  // the upload ended first: nothing was released or sealed
};

std::uint64_t whole_ms(MonoClock::time_point from, MonoClock::time_point to) {
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// Set when the upload has ended before the file was played: a refused
// connection must not wait for the rest of the file.
class StopSignal {
 public:
  void stop() {
    {
      std::lock_guard guard(lock_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // Sleeps until `due` unless stopped first; true when stopped.
  bool wait_until(MonoClock::time_point due) {
    std::unique_lock guard(lock_);
    return changed_.wait_until(guard, due, [&] { return stopped_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

// Appends the samples in 10 ms chunks at their real pace, then releases and seals.
FeederReport feed(const std::vector<std::int16_t>& samples, audio::Recorder& recorder, std::uint32_t rate,
                  StopSignal& stop) {
  const auto start = MonoClock::now();
  const std::size_t chunk = std::max<std::size_t>(rate / 100, 1);
  for (std::size_t k = 0, at = 0; at < samples.size(); ++k, at += chunk) {
    const auto due = start + std::chrono::duration_cast<MonoClock::duration>(
                                 std::chrono::duration<double>(double(k) * double(chunk) / double(rate)));
    if (stop.wait_until(due)) return FeederReport{.stopped = true};
    const std::size_t n = std::min(chunk, samples.size() - at);
    {
      auto guard = recorder.samples.lock();
      if (guard.poisoned()) base::fatal("recorder lock poisoned");
      guard->insert(guard->end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                    samples.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    recorder.captured.fetch_add(n);
  }
  FeederReport report;
  report.release = MonoClock::now();
  report.backlog_bytes = recorder.backlog_bytes(rate);
  report.sealed = audio::seal_recording(recorder, rate);
  report.seal_ms = whole_ms(report.release, MonoClock::now());
  return report;
}

}  // namespace

ModeResult transcribe_stream_file(Args args) {
  if (args.empty()) return std::unexpected(base::Error("Usage: talvo --transcribe-stream-file path.wav [--rewrite]"));
  const bool rewrite = args.size() >= 2 && args[1] == "--rewrite";

  auto bytes = talvo_audio::pcm::read_wav_file(args[0]);
  if (!bytes) return std::unexpected(bytes.error());
  auto wav = talvo_audio::pcm::read_wav(*bytes);
  if (!wav) return std::unexpected(wav.error());
  // The checks of a recording streamed again: a stereo file must not pass as
  // mono audio of twice its length.
  auto samples = audio_stream::streamable_samples(*wav);
  if (!samples) return std::unexpected(samples.error());
  const std::uint32_t rate = wav->sample_rate;
  const std::uint64_t audio_ms = std::uint64_t{samples->size()} * 1000 / rate;

  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());

  auto recorder = audio::Recorder::create(samples->size());
  std::optional<FeederReport> report;
  StopSignal stop;
  std::thread feeder;
  try {
    feeder = std::thread([&] {
      try {
        report = feed(*samples, *recorder, rate, stop);
      } catch (...) {
        report.reset();  // reported as the feeder failing below
      }
    });
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }

  auto stream = audio_stream::RecordingStream::create(recorder, rate);
  const base::Uuid request_id = *base::parse_uuid(base::new_uuid_v4());
  history::OutputSettings output{false, false, rewrite, rewrite, history::NumbersMode::auto_, false};
  std::optional<std::string> account;
  std::optional<transcription::Model> model;
  auto transcript = transcription::upload_pcm_stream(**client, std::move(stream), request_id, account, model, output);
  const auto result_at = MonoClock::now();
  // A failed upload ends the mode now; a transcript means the file was all sent.
  if (!transcript) stop.stop();

  feeder.join();
  if (!report) base::fatal("fixture feeder");
  if (report->stopped) return std::unexpected(transcript.error());
  if (!report->sealed) return std::unexpected(report->sealed.error());
  if (!transcript) return std::unexpected(transcript.error());

  const auto upload_end = recorder->drained_at.get().value_or(result_at);
  std::string out = "{\"audio_ms\":" + std::to_string(audio_ms) +
                    ",\"backlog_bytes_at_release\":" + std::to_string(report->backlog_bytes) +
                    ",\"release_to_result_ms\":" + std::to_string(whole_ms(report->release, result_at)) +
                    ",\"release_to_upload_end_ms\":" + std::to_string(whole_ms(report->release, upload_end)) +
                    ",\"sample_rate\":" + std::to_string(rate) + ",\"seal_ms\":" + std::to_string(report->seal_ms) +
                    ",\"text\":";
  json::write_string(out, transcript->text);
  out += "}";
  std::cout << out << "\n" << std::flush;
  return {};
}

}  // namespace talvo::main::modes
