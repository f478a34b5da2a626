// The widget kit's gallery, every control in every state: building its view, and
// a whole frame of it in a window runtime on one thread (the view built again,
// committed, laid out and built into a display list), without a renderer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp_kit/gallery/gallery.h"

namespace {

const kelp_kit::KitTheme& gallery_bench_theme() {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return theme;
}

void BM_GalleryView(benchmark::State& state) {
  const kelp_kit::KitTheme& theme = gallery_bench_theme();
  for (auto _ : state) benchmark::DoNotOptimize(kelp_kit::gallery_view(theme));
}
BENCHMARK(BM_GalleryView);

// Every frame's tick reports a change, so every frame builds the view again
// and commits it before the paint pass builds the display list.
void BM_GalleryFrame(benchmark::State& state) {
  kelp::runtime::Services services = kelp::runtime::paint::window_services();
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*services.paint);
  kelp::runtime::Runtime rt(
      {}, [](kelp::el::StateRef) { return kelp_kit::gallery_view(gallery_bench_theme()); },
      kelp::runtime::app_state(0), false,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
      kelp_kit::GALLERY_WIDTH, kelp_kit::GALLERY_HEIGHT, static_cast<float>(state.range(0)), std::move(services));
  rt.tick = [](kelp::el::StateRef, kelp::runtime::Tx&, double) { return true; };
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // the entering parts have settled
  const std::uint64_t commits = rt.commit_count;
  const std::uint64_t builds = road.builds();
  for (auto _ : state) benchmark::DoNotOptimize(rt.frame(0.0, 1.0 / 60));
  const auto frames = static_cast<double>(state.iterations());
  state.counters["commits_per_frame"] = static_cast<double>(rt.commit_count - commits) / frames;
  state.counters["builds_per_frame"] = static_cast<double>(road.builds() - builds) / frames;
  state.counters["nodes"] = static_cast<double>(rt.nodes.size());
  state.counters["instances"] = static_cast<double>(road.tables().list.instances.size());
}
BENCHMARK(BM_GalleryFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
