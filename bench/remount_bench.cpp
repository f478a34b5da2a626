// Scrolling a 100,000-row virtual list: each frame scrolls the viewport and commits by
// remount, which builds only the rows entering the window and moves everything else.
// Counters: rows built per frame, and how many frames fell back to the full view step.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flatten.h"
#include "kelp/commit/layout/relayout.h"
#include "kelp/commit/remount/remount.h"
#include "kelp/commit/measure.h"

namespace {

using namespace kelp;
using namespace kelp::commit;

// At 45 points a row the list is 4,500,000 points high, and the 800-point viewport touches 19 rows
// at most.
constexpr std::uint64_t kRows = 100000;
constexpr float kRow = 45;
constexpr float kViewport = 800;

struct Feed {};

// The height is fixed at the extent the list is told to estimate, so estimated positions match the
// laid out ones. The second child's key cycles through three names: row 4 gets line1.
el::El row_of(Feed&, std::uint64_t i) {
  return el::El().height(kRow).child(el::El().size(32, 32).key("avatar")).child(el::El().size(200, 20).key("line" + std::to_string(i % 3)));
}

struct Window {
  Feed feed;
  text::TextCx text{{}, "Inter", "Inter"};
  relayout::Window window{1, 400, 900, false};
  // The nodes on show, and the emptied list of the frame before, which is handed to the next
  // remount; install swaps them.
  FlatList previous, spare;
  PathMap paths;
  IdMap index;
  NodeId next_id = 1;
  kelp_layout::store::LayoutStore store = kelp_layout::store::LayoutStore::with_capacity(32);
  ScrollStates scrolls;
  remount::VirtualStacks stacks;
  std::set<std::string> left;

  Window() {
    // This path must equal the keys of the tree built below, joined by slashes: app, vp, rows. The
    // viewport key and the lookup in frame depend on the same names.
    remount::VirtualStackState& s = stacks["app/vp/rows"];
    s.key_path = "app/vp/rows";
    s.builder = el::Rc<el::VirtualRows>::make(
        el::virtual_rows::make([](Feed&, std::uint64_t i) { return "row-" + std::to_string(i); }, row_of, kRows));
    s.list.viewport_key = "app/vp";
    s.list.set_estimated_row_extent(kRow);
    std::vector<std::string> keys;
    keys.reserve(kRows);
    // These keys must match what the builder's key function gives for the same index, since rows
    // are mounted under the keys of this list.
    for (std::uint64_t i = 0; i < kRows; ++i) keys.push_back("row-" + std::to_string(i));
    s.list.set_row_keys(std::move(keys), 1, false, 0);
    s.list.viewport_extent = kViewport;
    // Needs the row keys, estimate and viewport extent set above, and must come before the stack
    // is built, which reads the range and both spacers from it.
    s.list.window(false, nullptr, 0);
    // The padding stands in for the rows that are not built, so the stack keeps its full scroll
    // height; 100 rows left out above would take 4,500 points.
    el::El stack = el::El::column().key("rows").padding_top(s.list.top_spacer).padding_bottom(s.list.bottom_spacer);
    for (std::uint64_t r = s.list.start; r < s.list.end; ++r) {
      const std::string key = s.list.row_keys[r];
      stack = std::move(stack).child(remount::build_row(*s.builder, states(), s.key_path, key, r, nullptr));
      s.window_keys.insert(key);
    }
    el::El root = el::El::column().key("app").width_percent(1).height_percent(1).child(el::El().key("header").height(50)).child(
        el::El::column().key("vp").height(kViewport).overflow(el::Overflow::Visible, el::Overflow::Scroll).scroll(el::ScrollKind::Plain).child(std::move(stack)));
    FlatList none;
    // There is no earlier tree to reuse at the first mount, so the previous list given here is
    // empty, while the member of that name receives the flattened nodes.
    FlattenContext fcx{.previous = none, .id_map = index, .path_map = paths, .id_counter = next_id};
    store.begin_commit();
    std::string path;
    const FlattenResult r = flatten(std::move(root), root_args(1), path, store, previous, fcx);
    relayout::Inputs in{.window = window, .text = text, .ids = {paths, next_id, &index}};
    // Store and nodes are moved into the layout and come back in its result; until install puts
    // them back, the members must not be read.
    relayout::Laid laid = relayout::run(in, std::move(store), r.slot, std::move(previous));
    install(std::move(laid.store), std::move(laid.nodes));
    // Comes after install because it is given the nodes that have been laid out and installed.
    measure::update_virtual_stacks(scrolls, stacks, previous, false);
  }

  el::HandlerStates states() { return {.primary = el::StateRef::of(feed), .secondary = std::nullopt}; }

  // Takes over a laid out store with its nodes. The old list is cleared and kept as the spare.
  void install(kelp_layout::store::LayoutStore s, FlatList nodes) {
    spare = std::move(previous);
    spare.clear();
    previous = std::move(nodes);
    store = std::move(s);
    std::uint32_t held = kelp_layout::store::kNoIndex;
    // Compacting can move layout slots, and the callback writes each new slot into its node. The
    // new nodes must therefore already be in previous, or the slots would go to the wrong list.
    store.compact(held, [&](std::uint32_t flat, std::uint32_t slot) { previous.at(flat).layout_slot = slot; });
  }

  // One frame: scroll, remount, and install the result as the apply would.
  std::variant<remount::Done, remount::Stale, remount::Abandoned> frame(double offset) {
    // The offset is stored under the viewport's node id before the remount, which gets the scroll
    // states through its context.
    scrolls[paths.at("app/vp")] = ScrollState{.y = {.offset = offset}};
    remount::Context cx{.previous = previous,
                        .path_map = paths,
                        .id_map = index,
                        .id_counter = next_id,
                        .spare = spare,
                        .store = store,
                        .scroll_states = scrolls,
                        .stacks = stacks,
                        .left_rows = left,
                        .states = states(),
                        .generation = 2,
                        .window = window,
                        .text = text};
    remount::RemountResult result = remount::remount(cx);
    // Only a finished remount has an outcome to install; for the other two results this step is
    // skipped and the caller counts a fallback.
    if (auto* done = std::get_if<remount::Done>(&result)) {
      index = std::move(done->outcome.node_index);
      install(std::move(done->outcome.store), std::move(done->outcome.nodes));
      remount::VirtualStackState& s = stacks.at("app/vp/rows");
      // Rebuilt from the list's current range, so the set again names exactly the rows in the
      // window.
      s.window_keys.clear();
      for (std::uint64_t r = s.list.start; r < s.list.end; ++r) s.window_keys.insert(s.list.row_keys[r]);
    }
    // The index, store and nodes have been moved out by now; the caller may still read the count
    // of rows built.
    return result;
  }
};

void BM_ScrollRemount(benchmark::State& state) {
  Window w;
  const double step = static_cast<double>(state.range(0));
  double offset = 0;
  std::uint64_t built = 0, frames = 0, fallbacks = 0;
  for (auto _ : state) {
    offset += step;
    // The last valid offset is 4,499,200. With a step of 800, frame 5,624 lands exactly on it and
    // the next starts again at 800, sharing no visible row with the frame before.
    if (offset > kRows * kRow - kViewport) offset = step;
    auto result = w.frame(offset);
    if (auto* done = std::get_if<remount::Done>(&result)) {
      built += done->outcome.rows_built;
    } else {
      ++fallbacks;
    }
    ++frames;
  }
  // Fallback frames add no rows but count as frames. Steady scrolling brings in step / 45 rows a
  // frame on average: about 0.22 for 10 points, 2.7 for 120 and 17.8 for 800.
  state.counters["rows_built_per_frame"] = static_cast<double>(built) / static_cast<double>(frames);
  state.counters["fallbacks"] = static_cast<double>(fallbacks);
  state.counters["flat_nodes"] = static_cast<double>(w.previous.size());
}
// Points scrolled per frame: a slow drag, a fling, a page per frame.
BENCHMARK(BM_ScrollRemount)->Arg(10)->Arg(120)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
