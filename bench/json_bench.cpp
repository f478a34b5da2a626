// Reading and writing a history file of 10,000 entries, beside two general JSON
// libraries on the same text: nlohmann::json (parse to a tree, dump) as the
// baseline to beat and simdjson's parse as the ceiling to aim at.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <string>

#include "history/saved.h"

namespace {

// Built once, on the first call, and shared by every benchmark here. Each one calls it before its
// timed loop, so building the 10,000 entries is never measured.
const std::string& history_text() {
  static const std::string text = [] {
    talvo::history::Saved saved = talvo::history::Saved::new_installation();
    for (int i = 0; i < 10000; ++i) {
      talvo::history::HistoryEntry e;
      // Adding i to a twelve-digit base keeps all ids the same length: entry 0 ends in
      // 100000000000, entry 9999 in 100000009999.
      e.id = "1b4e28ba-2fa1-4d3b-a3f5-" + std::to_string(100000000000LL + i);
      e.timestamp_ms = 1'700'000'000'000LL + i * 61'000LL;
      // Runs from 1000 to 9999, then starts over: entry 9000 gets 1000 again.
      e.duration_ms = 1000 + static_cast<std::uint64_t>(i % 9000);
      // The quotes and the line break must be escaped in JSON, and the dash and ellipsis-free rest
      // stays plain, so strings cannot simply be copied through.
      e.text = "Send the quarterly report to Anna by Friday, and remind \"her\" about item " + std::to_string(i) +
               ".\nThanks — see you soon.";
      e.scope = "3f2b8c1d9e4a7b6c5d0e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e";
      e.transcribed_words = 20 + i % 7;
      // Optional fields vary the shape of entries: entry 0 has both heard and rules, entry 2 only
      // rules, entry 3 only heard, entry 1 neither.
      if (i % 3 == 0) e.heard = "send the quarterly report to anna by friday";
      if (i % 2 == 0) e.rules = {"self-corrections", "formatting"};
      e.reported = i % 50 == 0;
      saved.entries.push_back(std::move(e));
    }
    return saved.to_json();
  }();
  return text;
}

void BM_TalvoRead(benchmark::State& state) {
  const std::string& text = history_text();
  for (auto _ : state) {
    auto saved = talvo::history::Saved::from_json(text);
    benchmark::DoNotOptimize(saved);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TalvoRead)->Unit(benchmark::kMillisecond);

void BM_TalvoWrite(benchmark::State& state) {
  // Parsed once outside the loop, so only to_json is timed.
  const auto saved = talvo::history::Saved::from_json(history_text()).value();
  for (auto _ : state) {
    std::string text = saved.to_json();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * history_text().size()));
}
BENCHMARK(BM_TalvoWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = history_text();
  for (auto _ : state) {
    // A fresh tree is built and destroyed in each pass, so allocating and freeing its nodes counts
    // too.
    auto tree = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  const auto tree = nlohmann::json::parse(history_text());
  for (auto _ : state) {
    std::string text = tree.dump();
    benchmark::DoNotOptimize(text);
  }
  // Divides by the shared text's size, not the dump's, so both writers' rates rest on the same
  // byte count.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * history_text().size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParse(benchmark::State& state) {
  // simdjson may read past the end of its input, so it needs this padded copy, made before timing
  // starts.
  const simdjson::padded_string text(history_text());
  // Kept across passes so its buffers are reused; each parse invalidates the document from the one
  // before.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
