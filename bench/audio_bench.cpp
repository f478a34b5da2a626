// Encoding two minutes of 48 kHz speech-like audio to Ogg Opus, in process and
// with opusenc (opus-tools) on the same WAV at the same bitrate and complexity,
// side by side. The "realtime" counter is seconds of audio encoded per second:
// the real-time factor. Also the streaming resampler to 24 kHz.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/stream_resampler.h"
#include "talvo_audio/pcm/wav.h"

// POSIX leaves this declaration to the program; it is passed on so that the child process gets
// this one's environment.
extern char** environ;

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr int kSeconds = 120;

// Voiced harmonics under a syllable-rate envelope with a little noise.
std::vector<std::int16_t> speech_like() {
  // The fixed seed makes repeated calls in one build produce the same noise, so runs are measured
  // on the same signal.
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  // One mono signal of 48,000 × 120 = 5,760,000 samples.
  std::vector<std::int16_t> out(std::size_t{kRate} * kSeconds);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double pitch = 140 + 30 * std::sin(2 * M_PI * 0.7 * t);
    // Clamping the negative half of the sine leaves silence between bursts: at t = 0.1 s the sine
    // is 1 and the envelope 1, at t = 0.3 s it is -1 and the envelope 0. Noise is added outside
    // the envelope, so the gaps are not digital silence.
    const double envelope = std::pow(std::max(0.0, std::sin(2 * M_PI * 2.5 * t)), 2);
    double x = 0;
    for (int h = 1; h <= 8; ++h) x += std::sin(2 * M_PI * pitch * h * t) / h;
    out[i] = talvo_audio::pcm::from_float(static_cast<float>(0.2 * envelope * x) + noise(rng));
  }
  return out;
}

const std::string& wav() {
  // Built on the first call and kept, so both encoder benchmarks read identical bytes and the
  // synthesis is paid for once.
  static const std::string bytes =
      *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(speech_like()), kRate);
  return bytes;
}

void set_realtime(benchmark::State& state) {
  // The library divides a rate counter by the elapsed time: three iterations stand for 360 seconds
  // of audio, so finishing them in 4 seconds reports 90.
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_EncodeOggOpus(benchmark::State& state) {
  const std::string& input = wav();  // made before timing starts
  for (auto _ : state) {
    auto ogg = talvo_audio::encode::encode_wav_to_ogg_opus(input);
    if (!ogg) state.SkipWithError(ogg.error().message().c_str());
    benchmark::DoNotOptimize(ogg);
  }
  set_realtime(state);
}
BENCHMARK(BM_EncodeOggOpus)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Opusenc(benchmark::State& state) {
  // The process id keeps the files of benchmark processes running at the same time apart.
  const auto dir = std::filesystem::temp_directory_path() / ("talvo-audio-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "speech.wav").string();
  const std::string out = (dir / "speech.opus").string();
  // The temporary stream closes at the end of this statement, so the file is fully written before
  // opusenc opens it.
  std::ofstream(in, std::ios::binary) << wav();
  std::vector<std::string> args{"opusenc", "--quiet", "--bitrate", "64", "--vbr", "--comp", "10",
                                "--framesize", "20", in, out};
  std::vector<char*> argv;
  // Iterates by reference because argv borrows the strings' own buffers; args must not change
  // while argv is in use.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "opusenc", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("opusenc could not be started (opus-tools)");
      break;
    }
    int status = 0;
    // Waiting inside the loop makes an iteration cover the child's whole life, including its
    // startup and file access.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("opusenc failed");
      // Breaks instead of returning, so the temporary directory is still removed below.
      break;
    }
  }
  set_realtime(state);
  std::filesystem::remove_all(dir);
}
// Wall-clock time is needed here because the encoding happens in a child, whose work does not show
// in this process's own CPU time.
BENCHMARK(BM_Opusenc)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StreamResample48kTo24k(benchmark::State& state) {
  const auto samples = speech_like();
  for (auto _ : state) {
    auto resampler = talvo_audio::pcm::PcmStreamResampler::create(kRate);
    std::size_t bytes = 0;
    for (std::size_t at = 0; at < samples.size(); at += 4096) {
      // 5,760,000 samples make 1,406 full chunks and a last one of 1,024, which this minimum keeps
      // inside the span.
      const std::size_t n = std::min<std::size_t>(4096, samples.size() - at);
      bytes += resampler->push(std::span(samples).subspan(at, n))->size();
    }
    // The output of finishing the stream is counted too, and the total is handed to DoNotOptimize
    // so the work is not discarded.
    bytes += resampler->finish()->size();
    benchmark::DoNotOptimize(bytes);
  }
  set_realtime(state);
}
BENCHMARK(BM_StreamResample48kTo24k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
