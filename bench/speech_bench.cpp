// Speed of the speech detector's network and of the conversion to 16 kHz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "silero_vad/session.h"
#include "speech/detect.h"
#include "talvo_build_paths.h"

namespace {

// The converted model, built once by the network's fixture script.
std::shared_ptr<const silero_vad::Model> model() {
  const std::string dir = std::string(TALVO_SOURCE_DIR) + "/build/silero-vad-fixtures";
  // The script's output goes to stderr, which leaves stdout to the benchmark's own report.
  const std::string command = std::string(TALVO_SOURCE_DIR) + "/libs/silero-vad/silero_vad/testing/make_fixtures.sh '" + dir + "' >&2";
  // Without the model neither network benchmark can run, so a failure ends the whole program. Each
  // call of this function runs the script again, but both callers do so before their timed loop.
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "could not build the model with make_fixtures.sh\n");
    std::abort();
  }
  auto loaded = silero_vad::Model::load(dir + "/model.gguf");
  if (!loaded) {
    std::fprintf(stderr, "%s\n", loaded.error().full().c_str());
    std::abort();
  }
  return *loaded;
}

void NetworkStep(benchmark::State& state) {
  silero_vad::Session session(model());
  std::vector<float> window(silero_vad::kWindow);
  // A fixed pattern from 0 to 0.5, the same on every run: i = 3 gives 111 % 101 = 10, so 0.05.
  for (std::size_t i = 0; i < window.size(); ++i) window[i] = static_cast<float>((i * 37) % 101) / 200.0f;
  for (auto _ : state) {
    // A span of fixed extent requires exactly `kWindow` samples, which is the size the vector was
    // made with.
    benchmark::DoNotOptimize(session.step(std::span<const float, silero_vad::kWindow>(window)));
  }
}
BENCHMARK(NetworkStep);

// One detection window: 4 s of audio, 125 steps and the segment search.
void DetectionWindow(benchmark::State& state) {
  silero_vad::Session session(model());
  // 64,000 samples at 16 kHz are 4 s; over 125 steps that is 512 samples a step.
  std::vector<float> audio(64000);
  // The same pattern at a tenth of the level, peaking at 0.05.
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>((i * 37) % 101) / 2000.0f;
  const silero_vad::Params params{.threshold = 0.4, .min_speech_ms = 160, .min_silence_ms = 100, .speech_pad_ms = 30};
  for (auto _ : state) benchmark::DoNotOptimize(session.segments(audio, params));
}
BENCHMARK(DetectionWindow)->Unit(benchmark::kMillisecond);

void ConvertTo16k(benchmark::State& state) {
  std::vector<std::int16_t> pcm(48000 * 10);
  // The cast wraps, giving a sawtooth over the 16-bit range: i = 1057 gives 32767 and i = 1058
  // gives -32738.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(talvo::speech::pcm16_to_f32_16k(pcm, 48000));
}
BENCHMARK(ConvertTo16k)->Unit(benchmark::kMillisecond);

}  // namespace
