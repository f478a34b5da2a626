// A whole runtime frame in which one row's text changes, in a window of 10,000
// nodes: 100 memoised sections of 49 rows (a box holding a label) each. Every frame
// the application's tick changes one label; the view rebuilds that row's section and
// hands the other 99 back as they were built. The frame runs the view step, the
// flatten, the layout, the apply and the paint build. Counters give the nodes, the
// heap blocks taken per frame (all, and those taken outside the view function), and
// where 20 frames' time went by the runtime's phase timers: view (the view function,
// the key check and measuring), commit (the whole commit: view, flatten, layout and
// apply), layout (with the text of every text node), apply, and paint (the build).
// The heap blocks are counted in the steady frame, once the text caches are full, and
// (`_filling`) in the first frames, while they fill.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::el::El;

constexpr int kSections = 100;
constexpr int kRowsPerSection = 49;  // section + title + 49 x (row + label) = 100 nodes

struct Rows {
  int changed_section = 0;
  int changed_row = 0;
  int stamp = 0;
  // The last build of each section, handed back while its rows did not change.
  std::vector<El> built;
  // The heap blocks the view function itself took (building the changed section's
  // 49 rows), told apart from the runtime's.
  std::size_t view_blocks = 0;
};

El row(int r, const std::string& text) {
  return El::group()
      .key("r" + std::to_string(r))
      .height(24)
      .padding_x(8)
      .background({0.1f, 0.1f, 0.1f, 1})
      .child(El::text(text));
}

El section(int s, const Rows& rows) {
  std::vector<El> items{El::group().height(30)};
  for (int r = 0; r < kRowsPerSection; ++r) {
    const bool changed = s == rows.changed_section && r == rows.changed_row;
    items.push_back(
        row(r, changed ? "row " + std::to_string(r) + " #" + std::to_string(rows.stamp) : "row " + std::to_string(r)));
  }
  El built = El::column()
                 .key("s" + std::to_string(s))
                 .gap(2)
                 .shared_children(
                     kelp::el::Rc<kelp::el::SharedChildren>::make(kelp::el::SharedChildren{.items = std::move(items)}));
  auto handle = std::make_shared<const kelp::el::MemoHandle>(
      kelp::el::MemoHandle{.key = static_cast<std::uint64_t>(s + 1) << 32 | static_cast<std::uint32_t>(rows.stamp),
                           .valid = true,
                           .element = built});
  return std::move(built).memo(std::move(handle));
}

El rows_view(kelp::el::StateRef state) {
  Rows& rows = state.as<Rows>();
  const std::size_t blocks_before = bench_support::heap_blocks();
  if (rows.built.empty()) {
    for (int s = 0; s < kSections; ++s) rows.built.push_back(section(s, rows));
  }
  rows.built[static_cast<std::size_t>(rows.changed_section)] = section(rows.changed_section, rows);
  El root = El::column().key("app").padding(10);
  for (const El& s : rows.built) root = std::move(root).child(El(s));
  rows.view_blocks += bench_support::heap_blocks() - blocks_before;
  return root;
}

// The measured frame, out of line so that a profile can count it alone
// (valgrind --tool=callgrind --toggle-collect='*measured_frame*').
[[gnu::noinline]] void measured_frame(kelp::runtime::Runtime& rt) { rt.frame(0.016, 0.016); }

void BM_OneRowTextChangeFrame(benchmark::State& state) {
  const auto rt = std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{}, rows_view, kelp::runtime::app_state(Rows{}), true,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 800.0f, 600.0f,
      1.0f, kelp::runtime::paint::window_services());
  // Each tick moves the change to another row of another section.
  rt->tick = [](kelp::el::StateRef s, kelp::runtime::Tx&, double) {
    Rows& rows = s.as<Rows>();
    ++rows.stamp;
    rows.changed_section = (rows.changed_section + 37) % kSections;
    rows.changed_row = (rows.changed_row + 11) % kRowsPerSection;
    return true;
  };
  for (int i = 0; i < 5; ++i) rt->frame(0.016, 0.016);
  Rows& rows = rt->state->ref().as<Rows>();
  // The heap blocks per frame of `n` frames, all and those the runtime took.
  struct Blocks {
    double all = 0, runtime = 0;
  };
  const auto count_frames = [&](int n) {
    const std::size_t before = bench_support::heap_blocks();
    const std::size_t view_before = rows.view_blocks;
    for (int i = 0; i < n; ++i) rt->frame(0.016, 0.016);
    const std::size_t blocks = bench_support::heap_blocks() - before;
    const std::size_t view_blocks = rows.view_blocks - view_before;
    return Blocks{.all = static_cast<double>(blocks) / n, .runtime = static_cast<double>(blocks - view_blocks) / n};
  };
  // The first frames: the text caches keep every changed label's layout beside the older ones.
  const Blocks filling = count_frames(20);
  // The steady frame: the text caches keep older layouts up to their budget (about 1,300
  // labels here) and from then on drop as many as a frame makes. Warmed until they do, and
  // for two turns of the cache after: a layout takes the lists of one dropped a turn before,
  // which grow once to the longest label they serve (the stamps in the labels grow by a
  // digit now and then). Counted over 200 frames, which take in the glyph caches' own turns.
  const kelp::text::TextCx& text = *rt->text_cx;
  std::size_t held = 0;
  for (int frames = 0; text.layouts.size() > held && frames < 20000; ++frames) {
    held = text.layouts.size();
    rt->frame(0.016, 0.016);
  }
  for (std::size_t i = 0; i < 2 * held; ++i) rt->frame(0.016, 0.016);
  const Blocks steady = count_frames(200);
  const std::uint64_t commits = rt->commit_count;
  for (int i = 0; i < 20; ++i) rt->frame(0.016, 0.016);
  const std::uint64_t commits_in_20 = rt->commit_count - commits;
  namespace timing = kelp::runtime::timing;
  timing::ThreadTiming& clock = timing::thread_timing();
  clock.frame_phase_ms = {};
  clock.frame_timing_on = true;
  for (int i = 0; i < 20; ++i) rt->frame(0.016, 0.016);
  clock.frame_timing_on = false;
  const timing::PhaseTable phases = std::exchange(clock.frame_phase_ms, {});
  for (auto _ : state) measured_frame(*rt);
  state.counters["nodes"] = static_cast<double>(rt->nodes.size());
  state.counters["commits_in_20_frames"] = static_cast<double>(commits_in_20);
  state.counters["heap_blocks_per_frame"] = steady.all;
  state.counters["runtime_heap_blocks_per_frame"] = steady.runtime;
  state.counters["runtime_heap_blocks_per_frame_filling"] = filling.runtime;
  const auto phase_ms = [&](timing::Phase p) { return phases[static_cast<std::size_t>(p)] / 20; };
  state.counters["view_ms"] = phase_ms(timing::Phase::View);
  state.counters["commit_ms"] = phase_ms(timing::Phase::Commit);
  state.counters["layout_ms"] = phase_ms(timing::Phase::Layout);
  state.counters["apply_ms"] = phase_ms(timing::Phase::Apply);
  state.counters["paint_ms"] = phase_ms(timing::Phase::Paint);
}
BENCHMARK(BM_OneRowTextChangeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
