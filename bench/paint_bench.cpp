// Paint-side speed: a page of text turned into glyph instances each frame (glyphs
// cached), shapes and zigzags, and pixel snapping of a frame's nodes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp/paint/content.h"
#include "kelp/paint/pixel_snap.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/emit.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace {

using namespace kelp;

// 40 wrapped lines of text painted as one node, at rest (scale 1, snapped origin).
void text_page(benchmark::State& state) {
  text::TextCx cx({}, "Inter", "Inter");
  text::TextStyle style;
  style.font_size = 14;
  std::string body;
  for (int i = 0; i < 320; ++i) body += "word" + std::to_string(i % 17) + " ";
  const paint::TextContent t{.layout = text::layout_plain(cx, body, {}, style, 1, 2, 1400),
                             .color = {0, 0, 0, 1},
                             .style = style};
  paint::ContentParams p;
  p.content_box = {10, 10, 1410, 3000};
  p.sizing_box = p.content_box;
  std::vector<draw::Instance> instances;
  paint::ContentFrame frame{.instances = &instances, .device_scale = 2, .text = &cx};
  std::uint64_t glyphs_total = 0;
  for (auto _ : state) {
    instances.clear();
    text::begin_paint(cx, 0);
    std::uint32_t glyphs = 0;
    paint::content(frame, paint::ContentNode{.text = &t}, p, glyphs);
    glyphs_total += glyphs;
    benchmark::DoNotOptimize(instances.data());
  }
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs_total), benchmark::Counter::kIsRate);
}
BENCHMARK(text_page)->Unit(benchmark::kMicrosecond);

// 2,000 nodes snapped inside a moving layer, then at rest, per frame.
void snap_nodes(benchmark::State& state) {
  paint::pixel_snap::PixelSnap snap;
  double now = 0;
  int frame = 0;
  for (auto _ : state) {
    now += 1.0 / 60.0;
    const float dx = (frame++ % 2) * 0.37f;
    paint::pixel_snap::begin_frame(snap, 1280, 800, now);
    const paint::pixel_snap::Edges layer = {dx, 0, 1280 + dx, 800};
    const auto n = paint::pixel_snap::snap_layer(snap, 1, layer, layer, {dx, 0}, false);
    for (std::uint64_t i = 0; i < 2000; ++i) {
      const float x = static_cast<float>(i % 40) * 31.3f + dx, y = static_cast<float>(i / 40) * 15.7f;
      const paint::pixel_snap::Edges r = {x, y, x + 30.2f, y + 14.9f};
      benchmark::DoNotOptimize(
          paint::pixel_snap::snap_instance(snap, 100 + i, {}, r, r, {dx, 0}, 1, n, {}).rect);
    }
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(snap_nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
