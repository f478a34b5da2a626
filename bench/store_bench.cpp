// The history file at its largest: 1,000 entries in each of five account
// scopes. Measures the start-up load, the write on the storage thread, and
// what a persisted change costs the UI thread (a copy handed over, no I/O).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "history/local_store.h"
#include "history/storage_thread.h"

namespace {

using namespace talvo;

history::Saved large_history() {
  history::Saved saved = history::Saved::new_installation();
  for (int scope = 0; scope < 5; ++scope) {
    const std::string scope_text(64, static_cast<char>('a' + scope));
    for (int i = 0; i < 1000; ++i) {
      saved.entries.push_back(history::HistoryEntry{
          "00000000-0000-4000-8000-" + std::to_string(100000000000 + scope * 1000 + i),
          1'700'000'000'000 - static_cast<std::int64_t>(i) * 60'000, 4200,
          "This is dictation number " + std::to_string(i) + ", a sentence of ordinary length for a note.",
          scope_text, 14, std::nullopt, {}, false});
    }
  }
  return saved;
}

// A temporary folder, removed when the program ends.
struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/talvo-store-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::cerr << "Could not create a temporary folder.\n";
      std::exit(1);
    }
    path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& bench_folder() {
  static const BenchFolder folder;
  return folder.path;
}

void BM_LoadHistory(benchmark::State& state) {
  const auto path = bench_folder() / "load" / "history.json";
  if (auto failure = history::write_history(path, large_history())) {
    state.SkipWithError(failure->c_str());
    return;
  }
  for (auto _ : state) {
    auto loaded = history::load_history(path);
    if (!loaded) state.SkipWithError(loaded.error().c_str());
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadHistory)->Unit(benchmark::kMillisecond);

void BM_WriteHistory(benchmark::State& state) {
  const auto path = bench_folder() / "write" / "history.json";
  const history::Saved saved = large_history();
  for (auto _ : state) {
    if (auto failure = history::write_history(path, saved)) state.SkipWithError(failure->c_str());
  }
}
BENCHMARK(BM_WriteHistory)->Unit(benchmark::kMillisecond);

// The UI thread's share of a persisted change: copy the record and hand it over.
void BM_PersistOnTheUiThread(benchmark::State& state) {
  const auto path = bench_folder() / "persist" / "history.json";
  if (auto failure = history::write_history(path, large_history())) {
    state.SkipWithError(failure->c_str());
    return;
  }
  auto store = history::LocalStore::start_at(path);
  store.settle();
  if (!store.loaded()) {
    state.SkipWithError("The history did not load.");
    return;
  }
  for (auto _ : state) {
    store.persist();
    state.PauseTiming();
    store.flush();  // the writes themselves are not the UI thread's time
    store.poll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PersistOnTheUiThread)->Unit(benchmark::kMicrosecond);

}  // namespace
