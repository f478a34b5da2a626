// Frames that scroll: a wheel notch over a virtual list of 10,000 rows drives one whole
// frame (input, commit of the rows the new offset needs, layout and paint) on one core;
// and an anchoring list scrolled to its middle whose 100 rows above the viewport all
// grow (or shrink back) in one commit, the anchor keeping the visible row in place.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::el::El;

std::unique_ptr<kelp::runtime::Runtime> window_of(kelp::runtime::RootView view,
                                                   std::unique_ptr<kelp::runtime::AppState> state) {
  return std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{}, std::move(view), std::move(state), true,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f,
      480.0f, 1.0f, kelp::runtime::paint::window_services());
}

struct Feed {
  std::uint64_t rows = 10'000;
};

// The heap blocks the view's row functions took (the key and the element of each row
// the new offset brings in), told apart from the runtime's.
std::size_t row_view_blocks = 0;

// Counts the blocks `f` takes as the view's.
template <class F>
auto counted_as_view(F f) {
  const std::size_t before = bench_support::heap_blocks();
  auto out = f();
  row_view_blocks += bench_support::heap_blocks() - before;
  return out;
}

El feed_view(kelp::el::StateRef s) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const Feed&,
                                 std::uint64_t i) { return counted_as_view([&] { return "r" + std::to_string(i); }); },
                              [](const Feed&, std::uint64_t i) {
                                return counted_as_view([&] {
                                  return El::column().height(24).child(El::text("Row " + std::to_string(i)));
                                });
                              },
                              s.as<Feed>().rows, 24)
                .growth({});
  return El::column().key("app").child(
      El::column().key("vp").scroll(kelp::el::ScrollKind::Plain).height(480).child(std::move(list)));
}

// One wheel notch and the frame it drives. Down the list and back up every 400
// notches, so the frames keep building rows.
struct Wheel {
  float dy = 120.0f;
  int notches = 0;
};

// The measured frame, out of line so that a profile can count it alone
// (valgrind --tool=callgrind --toggle-collect='*measured_frame*').
[[gnu::noinline]] void measured_frame(kelp::runtime::Runtime& rt, Wheel& wheel) {
  if (++wheel.notches % 400 == 0) wheel.dy = -wheel.dy;
  kelp::gesture::queue_wheel(rt, {.dy = wheel.dy, .x = 100, .y = 200, .precise = true});
  rt.frame(0.016, 0.016);
}

void BM_WheelScrollFrameOfAVirtualList(benchmark::State& state) {
  const auto rt = window_of(feed_view, kelp::runtime::app_state(Feed{}));
  for (int i = 0; i < 3; ++i) rt->frame(0.016, 0.016);
  Wheel wheel;
  for (int i = 0; i < 20; ++i) measured_frame(*rt, wheel);
  const std::size_t before = bench_support::heap_blocks();
  const std::size_t view_before = row_view_blocks;
  for (int i = 0; i < 20; ++i) measured_frame(*rt, wheel);
  const std::size_t blocks = bench_support::heap_blocks() - before;
  const std::size_t view_blocks = row_view_blocks - view_before;
  for (auto _ : state) measured_frame(*rt, wheel);
  state.SetItemsProcessed(state.iterations());
  state.counters["heap_blocks_per_frame"] = static_cast<double>(blocks) / 20;
  state.counters["runtime_heap_blocks_per_frame"] = static_cast<double>(blocks - view_blocks) / 20;
}
BENCHMARK(BM_WheelScrollFrameOfAVirtualList)->Unit(benchmark::kMillisecond);

struct Grown {
  bool tall = false;
};

// vp (480 high, anchors) > 300 rows; the first 100 lie above the viewport once it is
// scrolled to row 150.
El anchored_view(kelp::el::StateRef s) {
  const bool tall = s.as<Grown>().tall;
  El vp = El::column().key("vp").scroll(kelp::el::ScrollKind::Plain).height(480).scroll_anchoring();
  for (int i = 0; i < 300; ++i) {
    vp = std::move(vp).child(El().key("r" + std::to_string(i)).size(320, i < 100 && tall ? 40 : 24));
  }
  return El::column().key("app").child(std::move(vp));
}

void BM_AnchoringWhileRowsAboveGrow(benchmark::State& state) {
  auto rt = window_of(anchored_view, kelp::runtime::app_state(Grown{}));
  auto& driver = dynamic_cast<kelp::runtime::commit_driver::Driver&>(*rt->services.commit);
  rt->frame(0.016, 0.016);
  for (auto& [id, s] : driver.state.scroll_states) s.y.offset = 150.0 * 24;
  rt->frame(0.016, 0.016);
  rt->frame(0.016, 0.016);
  Grown& grown = rt->state->ref().as<Grown>();
  for (auto _ : state) {
    grown.tall = !grown.tall;
    rt->needs_commit = true;
    rt->frame(0.016, 0.016);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_AnchoringWhileRowsAboveGrow)->Unit(benchmark::kMillisecond);

}  // namespace
