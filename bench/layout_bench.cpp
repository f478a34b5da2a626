// Layout of a realistic 10,000-node page (a header row, then a grid of cards made of
// flex rows of text leaves) through kelp's layout store: a full layout with every cache
// cleared, and a relayout after one text leaf changed.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kelp_layout/store.h"
#include "kelp_layout/tree.h"

namespace {

using kelp_layout::store::LayoutStore;
using kelp_layout::store::NodeId;
using kelp_layout::style::Length;
using kelp_layout::style::Style;

// Words of 6 to 13 points at 12 points a line, broken greedily.
class WordText final : public kelp_layout::tree::TextMeasure {
 public:
  // The size depends on nothing but the link and the width limit, so measuring a leaf again under
  // the same limit gives the same answer. A known width serves as the limit and is not returned as
  // the width; a known height is ignored.
  box_layout::Size<float> measure(std::uint32_t, std::uint64_t link, box_layout::Size<std::optional<float>> known,
                                  box_layout::Size<box_layout::AvailableSpace> avail) override {
    // Gives 2 to 8 words. Link 3 has 5 words, of widths 9, 6, 11, 8 and 13.
    const int words = static_cast<int>(link % 7) + 2;
    // A known width wins over the available one. Min-content becomes 0, which puts each word on
    // its own line, and max-content becomes a limit no text here reaches. For link 3 that gives 13
    // by 60 and 59 by 12.
    float limit = known.width ? *known.width
                  : avail.width.is_definite() ? avail.width.value
                  : avail.width.kind == box_layout::AvailableSpace::Kind::MinContent ? 0.0f : 1e9f;
    float line = 0, widest = 0;
    int lines = 1;
    for (int i = 0; i < words; ++i) {
      float w = 6.0f + static_cast<float>((link + static_cast<std::uint64_t>(i) * 5) % 8);
      // The test for a started line lets a first word wider than the limit stay where it is, so no
      // empty line is counted.
      if (line > 0 && line + w > limit) {
        widest = std::max(widest, line);
        line = 0;
        ++lines;
      }
      line += w + (line > 0 ? 3.0f : 0.0f);
    }
    // The loop records a line when it breaks, so the last one is still to be compared here.
    widest = std::max(widest, line);
    return {widest, 12.0f * static_cast<float>(lines)};
  }
};

// The constructor builds the tree from the leaves up, because a node can be added only once the
// slots of its children are known. The parent map is kept beside the store for the upward cache
// clearing.
struct Page {
  LayoutStore store = LayoutStore::with_capacity(32);
  std::uint32_t root = 0;
  std::uint32_t changed_leaf = 0;
  std::unordered_map<std::uint32_t, std::uint32_t> parent;  // slot -> parent slot
  std::size_t nodes = 0;
  NodeId next_id = 1;

  std::uint32_t add(Style style, const std::vector<std::uint32_t>& children, bool text, std::uint64_t link) {
    // The scratch height is read before the children are pushed: it marks where this node's
    // children begin, and upsert is given that mark.
    std::uint32_t start = store.scratch_height();
    for (std::uint32_t c : children) store.push_child(c);
    auto r = store.upsert(next_id++, static_cast<std::uint32_t>(nodes++), std::move(style),
                          kelp_layout::store::Measure{.link = link, .has = text}, start, false);
    // The root is nobody's child and so gets no entry, which is how the upward walk finds its end.
    for (std::uint32_t c : children) parent[c] = r.slot;
    return r.slot;
  }

  Page() {
    store.begin_commit();
    auto row_style = [] {
      Style s;
      kelp_layout::style::build_gap(s, 8);
      kelp_layout::style::build_padding(s, 4);
      return s;
    };
    auto text = [&](std::uint64_t link) {
      Style s;
      kelp_layout::style::build_flex(s, 1);
      return add(std::move(s), {}, true, link);
    };
    std::vector<std::uint32_t> header;
    for (int i = 0; i < 8; ++i) header.push_back(text(static_cast<std::uint64_t>(i)));
    std::uint32_t header_row = add(row_style(), header, false, 0);

    std::vector<std::uint32_t> cards;
    // A card is 7 rows of 6 leaves with their row nodes and itself, 50 nodes, so 200 cards make
    // 10,000. The header adds 9, the grid and the root one each: 10,011.
    for (int c = 0; c < 200; ++c) {
      std::vector<std::uint32_t> rows;
      for (int r = 0; r < 7; ++r) {
        std::vector<std::uint32_t> leaves;
        // The row term is a multiple of 7, so it leaves the word count alone and changes just the
        // word widths. In card 0 every row has leaves of 2 to 7 words.
        for (int l = 0; l < 6; ++l) leaves.push_back(text(static_cast<std::uint64_t>(c * 31 + r * 7 + l)));
        rows.push_back(add(row_style(), leaves, false, 0));
      }
      Style card;
      // The edits go to an expanded copy and reach the store only through Style::compact below.
      box_layout::Style f = card.expand();
      f.flex_direction = box_layout::FlexDirection::Column;
      f.padding = {Length::points(6), Length::points(6), Length::points(6), Length::points(6)};
      f.border = {Length::points(1), Length::points(1), Length::points(1), Length::points(1)};
      cards.push_back(add(Style::compact(f), rows, false, 0));
    }
    Style grid;
    grid.set_grid_columns(4);
    grid.set_gap_xy(12, 12);
    std::uint32_t body = add(std::move(grid), cards, false, 0);

    Style page;
    box_layout::Style pf = page.expand();
    pf.flex_direction = box_layout::FlexDirection::Column;
    root = add(Style::compact(pf), {header_row, body}, false, 0);
    // The third leaf in the fourth row of card 137, five levels down counting the root.
    changed_leaf = store.child(store.child(cards[137], 3), 2);
  }

  // The tree object is made anew for each call, but the caches belong to the store, so they carry
  // over from one call to the next.
  void relayout(kelp_layout::tree::TextMeasure& text) {
    kelp_layout::tree::LayoutTree tree(store, &text);
    tree.compute_root(root, {box_layout::AvailableSpace::definite(1280), box_layout::AvailableSpace::definite(800)});
  }
};

void BM_FullLayout10k(benchmark::State& state) {
  Page page;
  WordText text;
  for (auto _ : state) {
    // Without this, every pass after the first would find the caches filled by the one before.
    page.store.clear_all_caches();
    page.relayout(text);
  }
  state.counters["nodes"] = static_cast<double>(page.nodes);
}
BENCHMARK(BM_FullLayout10k)->Unit(benchmark::kMicrosecond);

void BM_RelayoutOneLeaf10k(benchmark::State& state) {
  Page page;
  WordText text;
  // Fills the caches before timing, so the first pass is already a relayout.
  page.relayout(text);
  // Starting at 10 makes the first pass set 20, and each later pass differs from the one before
  // it.
  float width = 10;
  auto parent_of = [&](std::uint32_t slot) {
    auto it = page.parent.find(slot);
    // A slot without an entry is the root, and kNoIndex tells the walk that there is no parent.
    return it == page.parent.end() ? kelp_layout::store::kNoIndex : it->second;
  };
  for (auto _ : state) {
    // One text leaf gets a new fixed width: its cache and its ancestors' go.
    width = width == 10 ? 20 : 10;
    Style s;
    kelp_layout::style::build_width(s, Length::points(width));
    page.store.set_style(page.changed_leaf, std::move(s));
    // Clears the leaf, its row, its card, the grid and the root, before the relayout that needs
    // them recomputed. The other cards keep their caches.
    page.store.clear_cache_upwards(page.changed_leaf, parent_of);
    page.relayout(text);
  }
}
BENCHMARK(BM_RelayoutOneLeaf10k)->Unit(benchmark::kMicrosecond);

}  // namespace
