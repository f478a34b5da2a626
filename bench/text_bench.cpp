// Text system speed: a window's text context made (its fonts and fallbacks registered, as
// each window does at start-up), label layout cold and warm, re-wrap against full shaping (also for a
// mixed-direction paragraph), glyph rasterisation, painting one very long line, and the
// caches' size after many frames of changing text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/text/emit.h"
#include "kelp/text/glyph_cache.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace {

using namespace kelp::text;

TextCx& context() {
  static TextCx cx({}, "Inter", "Inter");
  return cx;
}

// A window's text context as the program makes it: the built-in faces, the fallback
// families and the two configured names, then the first label laid out.
void BM_ContextSetUp(benchmark::State& state) {
  TextStyle style;
  for (auto _ : state) {
    TextCx cx({}, "Inter", "monospace");
    benchmark::DoNotOptimize(layout_label(cx, "Dictation", style, 1));
  }
}
BENCHMARK(BM_ContextSetUp)->Unit(benchmark::kMillisecond);

std::vector<std::string> labels(int n, int salt, std::string_view word = "Label") {
  std::vector<std::string> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(std::string(word) + " " + std::to_string(i) + " #" + std::to_string(salt));
  return out;
}

// 10,000 labels never laid out before: each is segmented, shaped and broken.
void labels_cold(benchmark::State& state, std::string_view word) {
  TextCx& cx = context();
  TextStyle style;
  int salt = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto texts = labels(10000, ++salt, word);
    clear_caches(cx);
    state.ResumeTiming();
    for (const auto& t : texts) benchmark::DoNotOptimize(layout_label(cx, t, style, 1));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_LabelsCold(benchmark::State& state) { labels_cold(state, "Label"); }
BENCHMARK(BM_LabelsCold)->Unit(benchmark::kMillisecond);

// Labels outside ASCII are also split into graphemes.
void BM_LabelsColdAccented(benchmark::State& state) { labels_cold(state, "\u00C9tiquette"); }
BENCHMARK(BM_LabelsColdAccented)->Unit(benchmark::kMillisecond);

void BM_LabelsWarm(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  auto texts = labels(10000, -1);
  for (const auto& t : texts) layout_label(cx, t, style, 1);
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(layout_label(cx, t, style, 1));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LabelsWarm)->Unit(benchmark::kMillisecond);

std::string paragraph() {
  static const char* words[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "while", "typing"};
  std::string p;
  for (int i = 0; i < 2000; ++i) {
    if (i) p += ' ';
    p += words[i % 10];
  }
  return p;
}

void BM_ParagraphFullShape(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  std::string text = paragraph();
  for (auto _ : state) {
    clear_caches(cx);
    benchmark::DoNotOptimize(layout_plain(cx, text, {}, style, 1, 1, 600));
  }
}
BENCHMARK(BM_ParagraphFullShape)->Unit(benchmark::kMillisecond);

void BM_ParagraphRewrap(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  std::string text = paragraph();
  int step = 0;
  layout_plain(cx, text, {}, style, 1, 1, 400);
  std::uint32_t rewraps = cx.rewraps;
  for (auto _ : state) {
    end_frame(cx);
    // A width not seen before: the shaped layout is only broken again.
    float width = 400 + static_cast<float>(++step % 4000) * 0.05f;
    benchmark::DoNotOptimize(layout_plain(cx, text, {}, style, 1, 1, width));
  }
  state.counters["rewraps"] = static_cast<double>(cx.rewraps - rewraps);
}
BENCHMARK(BM_ParagraphRewrap)->Unit(benchmark::kMillisecond);

// A right-to-left paragraph with Latin words and numbers: bidi levels, fallback fonts
// and visual reordering of every line.
std::string mixed_paragraph() {
  static const char* words[] = {"\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "kelp", "2024",
                                "\u0645\u0631\u062D\u0628\u0627", "text", "\u05D8\u05E7\u05E1\u05D8"};
  std::string p;
  for (int i = 0; i < 2000; ++i) {
    if (i) p += ' ';
    p += words[i % 7];
  }
  return p;
}

void BM_MixedParagraphFullShape(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  std::string text = mixed_paragraph();
  for (auto _ : state) {
    clear_caches(cx);
    benchmark::DoNotOptimize(layout_plain(cx, text, {}, style, 1, 1, 600));
  }
}
BENCHMARK(BM_MixedParagraphFullShape)->Unit(benchmark::kMillisecond);

void BM_MixedParagraphRewrap(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  std::string text = mixed_paragraph();
  int step = 0;
  layout_plain(cx, text, {}, style, 1, 1, 400);
  for (auto _ : state) {
    end_frame(cx);
    float width = 400 + static_cast<float>(++step % 4000) * 0.05f;
    benchmark::DoNotOptimize(layout_plain(cx, text, {}, style, 1, 1, width));
  }
}
BENCHMARK(BM_MixedParagraphRewrap)->Unit(benchmark::kMillisecond);

void BM_RasterizeGlyph(benchmark::State& state) {
  TextCx& cx = context();
  auto id = cx.collection.find_family("Inter");
  const Face* face = cx.collection.best_face(*id, 400, false);
  glyph_cache::ScalerContext scaler;
  std::uint16_t glyph = 1;
  for (auto _ : state) {
    GlyphAtlas atlas;  // outside the timing it would be reused; a fresh one keeps every call a miss
    state.PauseTiming();
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) {
      glyph_cache::GlyphRequest req{face->blob(), face->index(), {}, 0, 0.1, 14, 0, 0,
                                    static_cast<std::uint16_t>(glyph++ % 400 + 1), 0};
      benchmark::DoNotOptimize(glyph_cache::rasterize({true, true, false}, scaler, atlas, req));
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RasterizeGlyph)->Unit(benchmark::kMicrosecond);

// One line without a break (as a client can set through the accessibility bus):
// every glyph is walked and emitted each paint; its atlas slots are warm.
void BM_PaintLongLine(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  const std::string_view words = "Hold the shortcut and speak; the text lands where you type. ";
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += words;
  text.resize(static_cast<std::size_t>(state.range(0)));
  const auto layout = layout_plain(cx, text, {}, style, 0, 1, unbounded);
  std::vector<GlyphQuad> quads;
  for (auto _ : state) {
    quads.clear();
    draw_layout_glyphs_uncached(cx, *layout, 0, 20, quads, 1, -INFINITY, INFINITY);
    benchmark::DoNotOptimize(quads.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["lines"] = static_cast<double>(layout->line_count());
}
BENCHMARK(BM_PaintLongLine)->RangeMultiplier(4)->Range(4 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

void BM_CacheBudgetAfterFrames(benchmark::State& state) {
  TextCx& cx = context();
  TextStyle style;
  std::uint64_t layouts_cost = 0;
  for (auto _ : state) {
    clear_caches(cx);
    for (int frame = 0; frame < 1000; ++frame) {
      for (int i = 0; i < 20; ++i) {
        layout_plain(cx, "Changing text " + std::to_string(frame) + "." + std::to_string(i), {}, style, 0, 1, unbounded);
      }
      end_frame(cx);
    }
    layouts_cost = 0;
    for (const auto& [k, e] : cx.layouts) layouts_cost += e.cost;
  }
  state.counters["layout_cache_cost"] = static_cast<double>(layouts_cost);
  state.counters["layout_entries"] = static_cast<double>(cx.layouts.size());
  state.counters["within_budget"] = layouts_cost <= 2 * cache_budget ? 1 : 0;
}
BENCHMARK(BM_CacheBudgetAfterFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
