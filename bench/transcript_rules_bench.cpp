// apply_transcript_rules on long transcripts with many snippets. The cost must
// follow the length of the text, not the text times the number of snippets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/snippet_model/snippet.h"
#include "history/records/output_settings.h"
#include "spoken/transcript_rules.h"

namespace {

using api::snippet_model::Snippet;

const char* const vocabulary[] = {
    "the",  "meeting",    "is",      "at",    "three", "thirty", "new",    "line", "please",
    "send", "my",         "email",   "comma", "to",    "team",   "twenty", "five", "boxes",
    "café", "don\u2019t", "forget",  "open",  "quote", "hello",  "close",  "23",   "hashtag",
    "sign", "off",        "project", "alpha", "42",    "point",  "seven",  "and",  "slash"};

std::string transcript(std::size_t bytes) {
  std::string text;
  std::uint32_t seed = 12345;
  std::size_t words = 0;
  while (text.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    text += vocabulary[(seed >> 16) % std::size(vocabulary)];
    text += ++words % 17 == 0 ? ". " : " ";
  }
  text.resize(bytes);
  return text;
}

std::vector<Snippet> snippets(std::size_t count) {
  std::vector<Snippet> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Phrases share first words with the transcript so that the index is
    // exercised, and a few match outright.
    const std::string first = vocabulary[i % std::size(vocabulary)];
    std::string phrase = first + " " + (i % 50 == 0 ? "" : "item" + std::to_string(i));
    list.push_back({"", phrase, "expansion " + std::to_string(i)});
  }
  return list;
}

talvo::history::OutputSettings all_on() {
  talvo::history::OutputSettings s;
  s.numbers = talvo::history::NumbersMode::digits;
  return s;
}

void run(benchmark::State& state, std::size_t text_bytes, std::size_t snippet_count) {
  const std::string text = transcript(text_bytes);
  const std::vector<Snippet> list = snippets(snippet_count);
  const talvo::history::OutputSettings settings = all_on();
  for (auto _ : state) {
    std::string out = talvo::spoken::apply_transcript_rules(text, settings, list);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The target case: a 64 KiB transcript and 1,000 snippets.
void BM_TranscriptRules64KiB1000Snippets(benchmark::State& state) { run(state, 64 * 1024, 1000); }
BENCHMARK(BM_TranscriptRules64KiB1000Snippets)->Unit(benchmark::kMillisecond);

// Growth with the text length at 1,000 snippets.
void BM_TranscriptRulesByTextLength(benchmark::State& state) {
  run(state, static_cast<std::size_t>(state.range(0)), 1000);
}
BENCHMARK(BM_TranscriptRulesByTextLength)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 256 << 10)
    ->Unit(benchmark::kMillisecond);

// Growth with the number of snippets at 64 KiB.
void BM_TranscriptRulesBySnippetCount(benchmark::State& state) {
  run(state, 64 * 1024, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_TranscriptRulesBySnippetCount)
    ->RangeMultiplier(10)
    ->Range(1, 1000)
    ->Unit(benchmark::kMillisecond);

// A typical dictation: the snippets are prepared on every call, so this is
// mostly the cost of preparing 1,000 snippets.
void BM_TranscriptRulesShortText1000Snippets(benchmark::State& state) { run(state, 120, 1000); }
BENCHMARK(BM_TranscriptRulesShortText1000Snippets)->Unit(benchmark::kMicrosecond);

}  // namespace
