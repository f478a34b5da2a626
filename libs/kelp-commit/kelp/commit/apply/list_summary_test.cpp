// The flags over an installed list.
#include "kelp/commit/apply/list_summary.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

// A root with two children: `parent` is an index into the list, while ids start at 1, so the root
// has index 0 and id 1.
FlatList three_nodes() {
  FlatList nodes(3);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].id = i + 1;
    if (i > 0) nodes[i].parent = 0;
  }
  return nodes;
}

// With no edge the node still carries a sticky spec, which alone must not set the sticky flag.
void stick(FlatNode& n, std::optional<el::StickyEdge> edge) {
  visual_mut(n).sticky = el::Rc<el::StickySpec>::make({.edge = edge});
}

// Each case changes a plain list and names the complete set of flags expected, so a flag raised by
// the wrong property fails as surely as one that is missed.
TEST(ListSummary, EachFlagIsSetByOneNodeThatNeedsIt) {
  struct Case {
    const char* name;
    std::function<void(FlatList&)> touch;
    bool kept_in_place;
    runtime::ListSummary want;
    // Kept beside `want` because the image watch belongs to `ListFlags`, not to the summary.
    bool aspect_watch = false;
  };
  const Case cases[] = {
      {"plain", [](FlatList&) {}, false, {}},
      {"cache root", [](FlatList& n) { paint_mut(n[2]).decoration.make_mut().cache_root = true; }, false,
       {.cache_layers = true}},
      {"top layer", [](FlatList& n) { paint_mut(n[1]).decoration.make_mut().top_layer = true; }, false, {.top_layer = true}},
      {"sticky to an edge", [](FlatList& n) { stick(n[1], el::StickyEdge::Top); }, false, {.sticky = true}},
      {"sticky spec without an edge", [](FlatList& n) { stick(n[1], std::nullopt); }, false, {}},
      {"kept in place", [](FlatList&) {}, true, {.sticky = true}},
      {"loop", [](FlatList& n) { visual_mut(n[0]).loop = kelp_motion::LoopSpec{}; }, false, {.loops = true}},
      {"image sized by its aspect", [](FlatList& n) { visual_mut(n[2]).image_aspect = 1.5f; }, false, {}, true},
      {"loop and sticky on one node",
       [](FlatList& n) {
         // Both settings sit in one node's visual record, so finding the first must not stop the
         // second from being read.
         stick(n[1], el::StickyEdge::Bottom);
         visual_mut(n[1]).loop = kelp_motion::LoopSpec{};
       },
       false,
       {.sticky = true, .loops = true}},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so that no earlier change leaks into the next.
    FlatList nodes = three_nodes();
    c.touch(nodes);
    // No holdings are passed here, which makes this the full read that the shortcut is measured
    // against below.
    const runtime::ListSummary got = summarize(nodes, c.kept_in_place);
    EXPECT_EQ(got.cache_layers, c.want.cache_layers) << c.name;
    EXPECT_EQ(got.sticky, c.want.sticky) << c.name;
    EXPECT_EQ(got.top_layer, c.want.top_layer) << c.name;
    EXPECT_EQ(got.loops, c.want.loops) << c.name;
    // The image watch is gathered in the same pass.
    EXPECT_EQ(list_flags(nodes, c.kept_in_place).aspect_watch, c.aspect_watch) << c.name;
    // Reading only the nodes the holdings mark (the shortcut) gathers the same flags,
    // with holdings over the whole list or over its first node only (the rest, like
    // exit ghosts appended after the holdings were noted, read whole).
    for (const std::size_t noted : {nodes.size(), std::size_t{1}}) {
      std::vector<std::uint8_t> holdings;
      // With one node noted, the loop case finds its node 0 through the holdings, while the cache
      // root on node 2 lies past them and must still be found.
      note_holdings(std::span<const FlatNode>(nodes).first(noted), holdings);
      const ListFlags fast = list_flags(nodes, c.kept_in_place, holdings);
      EXPECT_EQ(fast.summary.cache_layers, got.cache_layers) << c.name << ", " << noted << " noted";
      EXPECT_EQ(fast.summary.sticky, got.sticky) << c.name << ", " << noted << " noted";
      EXPECT_EQ(fast.summary.top_layer, got.top_layer) << c.name << ", " << noted << " noted";
      EXPECT_EQ(fast.summary.loops, got.loops) << c.name << ", " << noted << " noted";
      // Checked against the case itself, since `got` is a bare summary without the image watch.
      EXPECT_EQ(fast.aspect_watch, c.aspect_watch) << c.name << ", " << noted << " noted";
    }
  }
}

}  // namespace
}  // namespace kelp::commit::apply
