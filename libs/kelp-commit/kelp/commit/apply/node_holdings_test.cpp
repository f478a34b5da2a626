/*
 * Checks the flag bytes from both sides: that filling them gives each node exactly the bits of the
 * records it holds, and that visiting by them reaches the same indices, in the same order, as a
 * plain loop. The plain loop serves as the reference, so the word-at-a-time skipping has to agree
 * with it at word edges, in the tail and where bytes and nodes differ in number.
 */
#include "kelp/commit/apply/node_holdings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply {
namespace {

constexpr std::uint8_t bit(Holding h) { return static_cast<std::uint8_t>(h); }

TEST(NodeHoldings, EachByteTellsWhatItsNodeHolds) {
  struct Case {
    const char* name;
    std::function<void(FlatNode&)> touch;
    std::uint8_t want;
  };
  const Case cases[] = {
      {"nothing", [](FlatNode&) {}, 0},
      {"paint properties without a decoration", [](FlatNode& n) { paint_mut(n).opacity = 0.5f; }, 0},
      {"a decoration", [](FlatNode& n) { paint_mut(n).decoration.make_mut().cache_root = true; },
       bit(Holding::decoration)},
      {"a visual record", [](FlatNode& n) { visual_mut(n).loop = kelp_motion::LoopSpec{}; }, bit(Holding::visual)},
      {"quiet", [](FlatNode& n) { n.quiet_entry = true; }, bit(Holding::quiet)},
      {"a loop rate", [](FlatNode& n) { n.loop_rate = 2.0f; }, bit(Holding::loop_rate)},
      {"all of them",
       [](FlatNode& n) {
         paint_mut(n).decoration.make_mut().top_layer = true;
         visual_mut(n).image_aspect = 1.0f;
         n.quiet_entry = true;
         n.loop_rate = 0.5f;
       },
       bit(Holding::decoration) | bit(Holding::visual) | bit(Holding::quiet) | bit(Holding::loop_rate)},
  };
  FlatList nodes;
  for (const Case& c : cases) {
    FlatNode n;
    c.touch(n);
    nodes.push_back(std::move(n));
  }
  // Forty bytes for seven nodes: the call has to shrink the vector and also clear the bits already
  // set.
  std::vector<std::uint8_t> bytes(40, 0xff);  // stale bytes of an earlier list
  note_holdings(nodes, bytes);
  ASSERT_EQ(bytes.size(), nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(bytes[i], cases[i].want) << cases[i].name;
}

// The visit equals the look at every index that filters by the byte, and visits
// every index the bytes do not cover.
TEST(NodeHoldings, TheVisitMatchesTheFilterOverEveryIndex) {
  struct Case {
    const char* name;
    std::vector<std::size_t> marked;  // indices whose byte holds the visual mark
    std::size_t bytes, count;
  };
  // The visit reads eight bytes at a time, so 21 bytes make two words and a tail of five, while 24
  // leave no tail. With 10 bytes for 14 nodes, index 3 and the uncovered 10 to 13 are visited;
  // with 16 bytes for 9 nodes, the mark at 12 lies past the count and is not.
  const Case cases[] = {
      {"none marked", {}, 21, 21},
      {"first and last", {0, 20}, 21, 21},
      {"both ends of a word of eight", {7, 8, 15, 16}, 24, 24},
      {"only in the tail after the words", {17, 18}, 19, 19},
      {"more nodes than bytes", {3}, 10, 14},
      {"fewer nodes than bytes", {2, 12}, 16, 9},
      {"no bytes", {}, 0, 5},
  };
  for (const Case& c : cases) {
    // No byte is zero, so a visit that tested for a nonzero byte instead of the wanted bit would
    // reach too many indices.
    std::vector<std::uint8_t> bytes(c.bytes, bit(Holding::quiet));  // another mark everywhere
    for (const std::size_t i : c.marked) bytes[i] |= bit(Holding::visual);
    std::vector<std::size_t> want;
    for (std::size_t i = 0; i < c.count; ++i)
      if (i >= bytes.size() || (bytes[i] & bit(Holding::visual)) != 0) want.push_back(i);
    std::vector<std::size_t> got;
    EXPECT_FALSE(visit_holding(bytes, c.count, {Holding::visual}, [&](std::size_t i) {
      got.push_back(i);
      return false;
    })) << c.name;
    EXPECT_EQ(got, want) << c.name;
    // Stopping at the first visited index.
    std::vector<std::size_t> first;
    // No byte carries the loop_rate mark, so asking for both marks must still stop at the first
    // visual or uncovered index.
    EXPECT_EQ(visit_holding(bytes, c.count, {Holding::visual, Holding::loop_rate},
                            [&](std::size_t i) {
                              first.push_back(i);
                              return true;
                            }),
              !want.empty())
        << c.name;
    EXPECT_EQ(first, want.empty() ? want : std::vector<std::size_t>{want.front()}) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::apply
