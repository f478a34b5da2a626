// X11 paste timings against a private Xvfb: from the call to the target's
// read of the transcript, and the snapshot of a 100 MB clipboard.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "paste/paste_target.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/xvfb.h"
#include "platform/linux_clipboard/clipboard_service.h"

namespace {

using namespace talvo;

fixtures::Xvfb& server() {
  static fixtures::Xvfb xvfb;  // stopped at exit
  static const bool started = [] {
    if (const std::string failure = xvfb.start(); !failure.empty()) {
      std::cerr << failure << "\n";
      std::exit(1);
    }
    return true;
  }();
  (void)started;
  return xvfb;
}

void BM_PasteUntilTargetRead(benchmark::State& state) {
  server();
  fixtures::PasteTarget target;
  for (auto _ : state) {
    target.reset();
    const auto start = std::chrono::steady_clock::now();
    auto pasted = paste::paste_into_target(target.window(), "A transcript of a few words, pasted.");
    if (!pasted || !target.read_at()) {
      state.SkipWithError(pasted ? "the target did not read" : pasted.error().full().c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*target.read_at() - start).count());
  }
}
BENCHMARK(BM_PasteUntilTargetRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Snapshot100MB(benchmark::State& state) {
  server();
  std::string bytes(100u * 1000u * 1000u, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131u >> 7);
  for (auto _ : state) {
    state.PauseTiming();
    auto peer = std::make_unique<fixtures::ClipboardPeer>(
        fixtures::PeerOptions{.targets = {{"image/png", "image/png", 8, bytes}}});
    state.ResumeTiming();
    auto snapshot = platform::x11_clipboard_service("transcript");
    if (!snapshot) {
      state.SkipWithError(snapshot.error().full().c_str());
      break;
    }
    state.PauseTiming();
    benchmark::DoNotOptimize(snapshot->entries()->front().data->size());
    snapshot->restore();
    peer.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Snapshot100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
