/*
 * Checks both scans against a plain reference that runs one search over the whole list per
 * question. Each case names node positions; one helper builds an eight-node chain from them and
 * another lists the same positions as marks, so the full scan and the marked scan must agree on
 * the same nodes. Every case runs with all four combinations of questions asked. The last test
 * covers the parent order check, which ends the process.
 */
#include "kelp/paint/build/decoration_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/node_paint.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// The answers node by node, without the shared pass or its early end.
DecorationScan one_by_one(const commit::FlatList& nodes, bool cache_roots, bool group_fades) {
  const auto decoration = [](const FlatNode& n) { return paint_of(n).decoration.get(); };
  const auto root = std::ranges::find_if(nodes, [&](const FlatNode& n) {
    const el::Decoration* d = decoration(n);
    return d && d->cache_root;
  });
  const bool fade = std::ranges::any_of(nodes, [&](const FlatNode& n) {
    const el::Decoration* d = decoration(n);
    return d && d->group_fade;
  });
  // A search that finds nothing stops at the end, and end minus begin is the node count, the value
  // the scan gives for no root. Roots {2, 5} give 2.
  return {.first_cache_root = cache_roots ? static_cast<std::size_t>(root - nodes.begin()) : nodes.size(),
          .group_fade = group_fades && fade};
}

struct Marks {
  std::vector<std::size_t> roots;
  std::vector<std::size_t> fades;
  std::vector<std::size_t> plain;  // a decoration with neither mark
};

// A chain of eight nodes, each the child of the one before, with the marks given.
commit::FlatList chain(const Marks& m) {
  commit::FlatList nodes;
  for (std::uint32_t i = 0; i < 8; ++i) {
    FlatNode n;
    n.id = i + 1;
    n.key_path = "n" + std::to_string(i);
    if (i > 0) n.parent = i - 1;
    nodes.push_back(std::move(n));
  }
  // Makes the decoration on first use and hands back the existing one afterwards, so a node listed
  // under both roots and fades, as node 3 in one case, carries both marks.
  const auto decoration = [&](std::size_t i) -> el::Decoration& {
    auto& d = paint_mut(nodes[i]).decoration;
    if (!d) d = el::Rc<el::Decoration>::make({});
    return d.make_mut();
  };
  for (const std::size_t i : m.plain) decoration(i);
  for (const std::size_t i : m.roots) decoration(i).cache_root = true;
  for (const std::size_t i : m.fades) decoration(i).group_fade = true;
  return nodes;
}

// The positions of the marked nodes, ascending; with `others`, nodes 0 and 7 and the
// plainly decorated ones among them.
std::vector<std::uint32_t> marked_of(const Marks& m, bool others) {
  std::vector<std::uint32_t> out;
  const auto add = [&](const std::vector<std::size_t>& at) {
    for (const std::size_t i : at) out.push_back(static_cast<std::uint32_t>(i));
  };
  add(m.roots);
  add(m.fades);
  if (others) {
    add(m.plain);
    add({0, 7});
  }
  // unique drops equal neighbours only, so the sort must come first; it also gives the ascending
  // order the scan requires. Root 7 and fade 7 with the others collect 7, 7, 0, 7 and leave 0, 7.
  std::ranges::sort(out);
  const auto [first, last] = std::ranges::unique(out);
  out.erase(first, last);
  return out;
}

TEST(DecorationScan, AnswersAsOneSearchPerQuestion) {
  struct Case {
    const char* what;
    Marks marks;
  };
  const std::vector<Case> cases = {
      {"no decoration", {}},
      {"decorations without marks", {.plain = {0, 3, 7}}},
      {"a root only", {.roots = {4}}},
      {"a fade only", {.fades = {2}}},
      {"the root before the fade", {.roots = {1}, .fades = {5}}},
      {"the fade before the root", {.roots = {6}, .fades = {0}}},
      {"both on one node", {.roots = {3}, .fades = {3}}},
      {"two roots after a fade", {.roots = {2, 5}, .fades = {1}}},
      {"the last node", {.roots = {7}, .fades = {7}}},
  };
  for (const Case& c : cases) {
    const commit::FlatList nodes = chain(c.marks);
    for (const bool roots : {false, true}) {
      for (const bool fades : {false, true}) {
        const DecorationScan want = one_by_one(nodes, roots, fades);
        const DecorationScan got = scan_decorations(nodes, roots, fades);
        EXPECT_EQ(got.first_cache_root, want.first_cache_root) << c.what << " roots " << roots << " fades " << fades;
        EXPECT_EQ(got.group_fade, want.group_fade) << c.what << " roots " << roots << " fades " << fades;
        // Read off the marked nodes alone: the marks only, and the marks among others
        // (undecorated or plainly decorated nodes).
        for (const bool others : {false, true}) {
          // Without the others, a case with no marks gives an empty list: the scan reads no node
          // and must still answer 8, the node count.
          const std::vector<std::uint32_t> marked = marked_of(c.marks, others);
          const DecorationScan off = scan_decorations(nodes, marked, roots, fades);
          EXPECT_EQ(off.first_cache_root, want.first_cache_root)
              << c.what << " others " << others << " roots " << roots;
          EXPECT_EQ(off.group_fade, want.group_fade) << c.what << " others " << others << " fades " << fades;
        }
      }
    }
  }
}

TEST(DecorationScan, AParentAfterItsChildIsRefused) {
  commit::FlatList nodes = chain({});
  // With no root to find, the scan cannot end early and reaches node 2, where parent 5 is refused.
  // A root at node 0 or 1 would end the pass before the bad parent is read.
  nodes[2].parent = 5;
  EXPECT_DEATH(scan_decorations(nodes, true, false), "parent index not before its child");
  // Nothing is asked: the list is not read.
  EXPECT_EQ(scan_decorations(nodes, false, false).first_cache_root, nodes.size());
}

}  // namespace
}  // namespace kelp::paint::build
