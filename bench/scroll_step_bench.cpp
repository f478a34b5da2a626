// The frame's scroll step over a window of 100 scroll containers (ten rows of 50 in
// each, room for 400): a third glide after a fling, a third settle on a spring and the
// third that sticks to its end rests pinned. The motion is set again before each step
// (a loop over the 100 states, inside the measured time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::el::El;

El containers_view(kelp::el::StateRef) {
  El page = El::column().key("page");
  for (int c = 0; c < 100; ++c) {
    const kelp::el::ScrollKind kind = c % 3 == 0 ? kelp::el::ScrollKind::StickToEnd : kelp::el::ScrollKind::Plain;
    El vp = El::column().key("vp" + std::to_string(c)).size(300, 100).scroll(kind);
    for (int r = 0; r < 10; ++r) vp = std::move(vp).child(El().key("r" + std::to_string(r)).size(300, 50));
    page = std::move(page).child(std::move(vp));
  }
  return page;
}

void BM_ScrollStep(benchmark::State& state) {
  kelp::runtime::Services services = kelp::runtime::commit_driver::window_services();
  auto& driver = dynamic_cast<kelp::runtime::commit_driver::Driver&>(*services.commit);
  kelp::runtime::Runtime rt(
      kelp::runtime::WindowDescription{}, containers_view, kelp::runtime::app_state(0), true,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f,
      10000.0f, 1.0f, std::move(services));
  rt.frame(0.016, 0.016);
  rt.frame(0.016, 0.016);
  for (auto _ : state) {
    std::size_t i = 0;
    for (auto& [id, s] : driver.state.scroll_states) {
      if (i % 3 == 1) s.y = {.offset = 100, .max = s.y.max, .velocity = 800.0f, .target = std::nullopt};
      if (i % 3 == 2) s.y = {.offset = 300, .max = s.y.max, .velocity = std::nullopt, .target = 150.0};
      ++i;
    }
    rt.services.scroll->step(rt, 1.0f / 60.0f);
    benchmark::DoNotOptimize(driver.state.scroll_states);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ScrollStep);

}  // namespace
