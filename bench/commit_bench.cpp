// A full commit of a 10,000-node tree, phase by phase: building the view's
// elements, the sibling-key check, the measure pass, the flatten (first and
// steady state, where every node takes its previous id and path over), the
// install of a steady commit, the layout engine over the synced store (cold
// caches and warm), and the whole view step; also a commit whose 100 memoised
// sections are all reused. The steady flatten counts the heap blocks the flatten
// itself takes after warm-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/testing/counting_new.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/measure.h"
#include "kelp/commit/retained.h"
#include "kelp/commit/sibling_keys.h"
#include "kelp/commit/view_step.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp_layout/tree.h"

namespace {

using namespace kelp;
using el::El;

constexpr int kSections = 100;
constexpr int kRowsPerSection = 49;  // section + title + 49 x (row + label) = 100 nodes

El row(int r) {
  return El::group()
      .key("r" + std::to_string(r))
      .height(24)
      .padding_x(8)
      .background({0.1f, 0.1f, 0.1f, 1})
      .child(El::group().width(40).height(12));
}

El section(int s) {
  El col = El::column().key("s" + std::to_string(s)).gap(2).child(El::group().height(30));
  for (int r = 0; r < kRowsPerSection; ++r) col = std::move(col).child(row(r));
  return col;
}

El view() {
  El root = El::column().padding(10);
  for (int s = 0; s < kSections; ++s) root = std::move(root).child(section(s));
  return root;
}

El frame(El root) { return El::group().key("kelp-frame").child(std::move(root)); }

void layout(kelp_layout::store::LayoutStore& store, commit::FlatList& list) {
  kelp_layout::tree::LayoutTree tree(store, nullptr);
  tree.compute_root(list[0].layout_slot,
                    {box_layout::AvailableSpace::definite(800), box_layout::AvailableSpace::definite(600)});
  for (commit::FlatNode& n : list) {
    const auto& l = store.node(n.layout_slot).layout;
    const float left = (n.parent ? list[*n.parent].rect.x0 : 0.0f) + l.x;
    const float top = (n.parent ? list[*n.parent].rect.y0 : 0.0f) + l.y;
    n.frame = {l.x, l.y, l.width, l.height};
    n.rect = {left, top, left + l.width, top + l.height};
  }
}

void BM_ViewBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(frame(view()));
}
BENCHMARK(BM_ViewBuild)->Unit(benchmark::kMillisecond);

void BM_SiblingKeyCheck(benchmark::State& state) {
  const El tree = frame(view());
  for (auto _ : state) benchmark::DoNotOptimize(commit::subtree_check(tree));
}
BENCHMARK(BM_SiblingKeyCheck)->Unit(benchmark::kMillisecond);

// A tree without virtual stacks: the pass looks at the root only.
void BM_MeasurePass(benchmark::State& state) {
  commit::Retained retained;
  commit::VirtualStacks stacks;
  commit::ScrollStates scroll;
  commit::ViewCx cx{.retained = retained, .stacks = stacks, .scroll_states = scroll, .window_height = 600};
  El tree = frame(view());
  for (auto _ : state) {
    commit::measure::expand(cx, tree, "", 0, {.extent = 600}, 600, {}, false);
    benchmark::DoNotOptimize(tree);
  }
}
BENCHMARK(BM_MeasurePass)->Unit(benchmark::kMicrosecond);

struct Feed {
  std::uint64_t rows = 100000;
};

// A stack of 100,000 built-on-demand rows whose keys are unchanged (same
// rows version): the pass chooses the window and builds its rows.
void BM_MeasureVirtualStack(benchmark::State& state) {
  Feed feed;
  const el::HandlerStates states{el::StateRef::of(feed), std::nullopt};
  commit::Retained retained;
  commit::VirtualStacks stacks;
  commit::ScrollStates scroll;
  const auto stack_view = [&] {
    return frame(El::column().key("scroller").scroll(el::ScrollKind::Plain).height(600).child(
        El::column()
            .key("rows")
            .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                          [](const Feed&, std::uint64_t i) { return row(static_cast<int>(i)); }, feed.rows, 24)
            .rows_version(1)
            .growth({})));
  };
  std::size_t built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    El tree = stack_view();
    state.ResumeTiming();
    commit::ViewCx cx{.retained = retained,
                      .stacks = stacks,
                      .scroll_states = scroll,
                      .states = &states,
                      .window_height = 600};
    commit::measure::expand(cx, tree, "", 0, {.extent = 600}, 600, {}, false);
    built = tree.children()[0].children()[0].children().size();
  }
  state.counters["rows_built"] = static_cast<double>(built);
}
BENCHMARK(BM_MeasureVirtualStack)->Unit(benchmark::kMicrosecond);

void BM_FlattenFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    commit::Retained retained;
    El tree = frame(view());
    state.ResumeTiming();
    commit::Flattened f = commit::flatten_root(retained, std::move(tree), 1.0f, {});
    benchmark::DoNotOptimize(f.list.data());
    state.PauseTiming();
    f = {};
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(kSections * (2 + 2 * kRowsPerSection) + 2);
}
BENCHMARK(BM_FlattenFirst)->Unit(benchmark::kMillisecond);

// The measured flatten, out of line so that a profile can count it alone
// (valgrind --tool=callgrind --toggle-collect='*measured_flatten*').
[[gnu::noinline]] commit::Flattened measured_flatten(commit::Retained& retained, El tree) {
  return commit::flatten_root(retained, std::move(tree), 1.0f, {});
}

void BM_FlattenSteady(benchmark::State& state) {
  commit::Retained retained;
  // Two commits before the measured ones: from the second on, a commit fills the storage
  // of the list before the current one, as every steady frame of a window does.
  for (int warm = 0; warm < 2; ++warm) {
    commit::install(retained, commit::flatten_root(retained, frame(view()), 1.0f, {}));
    layout(retained.store, retained.list);
  }
  // The blocks of 20 flattens alone: the trees are built, and the lists installed, outside the count.
  constexpr int kCounted = 20;
  std::size_t blocks = 0;
  for (int i = 0; i < kCounted; ++i) {
    El tree = frame(view());
    const std::size_t before = bench_support::heap_blocks();
    commit::Flattened f = measured_flatten(retained, std::move(tree));
    blocks += bench_support::heap_blocks() - before;
    commit::install(retained, std::move(f));
  }
  std::size_t dirty = 0;
  for (auto _ : state) {
    state.PauseTiming();
    El tree = frame(view());
    state.ResumeTiming();
    commit::Flattened f = measured_flatten(retained, std::move(tree));
    state.PauseTiming();
    dirty = retained.store.dirty().size();
    commit::install(retained, std::move(f));
    state.ResumeTiming();
  }
  // Layout records the steady flatten marked changed: none, the tree is the same.
  state.counters["dirty_records"] = static_cast<double>(dirty);
  state.counters["heap_blocks_per_frame"] = static_cast<double>(blocks) / kCounted;
}
BENCHMARK(BM_FlattenSteady)->Unit(benchmark::kMillisecond);

// The install of a steady commit: every node kept its id and its index.
void BM_InstallSteady(benchmark::State& state) {
  commit::Retained retained;
  commit::install(retained, commit::flatten_root(retained, frame(view()), 1.0f, {}));
  for (auto _ : state) {
    state.PauseTiming();
    commit::Flattened f = commit::flatten_root(retained, frame(view()), 1.0f, {});
    state.ResumeTiming();
    commit::install(retained, std::move(f));
  }
}
BENCHMARK(BM_InstallSteady)->Unit(benchmark::kMillisecond);

void BM_LayoutEngine(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  commit::Retained retained;
  commit::install(retained, commit::flatten_root(retained, frame(view()), 1.0f, {}));
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      retained.store.clear_all_caches();
      state.ResumeTiming();
    }
    layout(retained.store, retained.list);
  }
}
BENCHMARK(BM_LayoutEngine)->Arg(1)->Arg(0)->ArgNames({"cold"})->Unit(benchmark::kMillisecond);

void BM_FullViewStep(benchmark::State& state) {
  commit::Retained retained;
  commit::VirtualStacks stacks;
  commit::ScrollStates scroll;
  const commit::ViewStep step{.view = view, .layout = layout};
  for (auto _ : state) {
    commit::ViewCx cx{.retained = retained,
                      .stacks = stacks,
                      .scroll_states = scroll,
                      .window_width = 800,
                      .window_height = 600};
    commit::PreparedCommit p = commit::rebuild_view(cx, step, 0);
    state.PauseTiming();
    commit::install(retained, std::move(p.flat));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullViewStep)->Unit(benchmark::kMillisecond);

// The sections are memoised: the view hands back the elements it built before.
void BM_MemoisedViewStep(benchmark::State& state) {
  std::vector<El> cached;
  for (int s = 0; s < kSections; ++s) {
    El built = El::column().key("s" + std::to_string(s)).gap(2);
    std::vector<El> rows{El::group().height(30)};
    for (int r = 0; r < kRowsPerSection; ++r) rows.push_back(row(r));
    built = std::move(built).shared_children(
        el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(rows)}));
    auto handle = std::make_shared<const el::MemoHandle>(
        el::MemoHandle{.key = static_cast<std::uint64_t>(s + 1), .valid = true, .element = built});
    cached.push_back(std::move(built).memo(std::move(handle)));
  }
  const auto memo_view = [&] {
    El root = El::column().padding(10);
    for (const El& s : cached) root = std::move(root).child(El(s));
    return root;
  };
  commit::Retained retained;
  commit::VirtualStacks stacks;
  commit::ScrollStates scroll;
  const commit::ViewStep step{.view = memo_view, .layout = layout};
  std::size_t reused = 0;
  for (auto _ : state) {
    commit::ViewCx cx{.retained = retained,
                      .stacks = stacks,
                      .scroll_states = scroll,
                      .window_width = 800,
                      .window_height = 600};
    commit::PreparedCommit p = commit::rebuild_view(cx, step, 0);
    reused = p.flat.runs.size();
    state.PauseTiming();
    commit::install(retained, std::move(p.flat));
    state.ResumeTiming();
  }
  state.counters["reused_sections"] = static_cast<double>(reused);
}
BENCHMARK(BM_MemoisedViewStep)->Unit(benchmark::kMillisecond);

}  // namespace
