/*
 * Checks the text dump against exact expected strings. A small recording with a painted card and a
 * plain row is dumped with several selectors and frame ranges, and each result must match
 * character for character, so a change to spacing, number formats or property order shows up here.
 */
#include "kelp/motion_gate/check/dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate::check::evidence {
namespace {

using testing::Synthetic;

// Two tracks: a card painted at frame 1 with a half-clear fill, a clear border of width
// 0.5 and intent 31, frame 1 marked instant; a plain row.
Synthetic two_tracks() {
  Synthetic r(3);
  const std::size_t card = r.track("/app/card");
  r.still(card, 0, 2, {1, 2, 30, 40});
  // The clear border must vanish from the dump while its width stays. Alpha 0.5 prints as 80,
  // since 127.5 rounds to 128, and intent 31 prints as 0x1f.
  r.paint(card, 1, {.fill = {1, 0, 0, 0.5f}, .border = {0, 0, 1, 0}, .border_width = 0.5f, .index = 7,
                    .marker_flags = 31});
  // Overwriting the flags with 1 covers the two-digit minimum of the flag column, "01".
  r.put(r.track("/app/row"), 0, {0, 50, 100, 20}, 0.25f).flags = 1;
  // Two entries for three frames; only frame 1 gets the INSTANT mark.
  r.rec().instant = {false, true};
  return r;
}

TEST(Dump, ListsTheSelectedTracksFrameByFrame) {
  const std::string card0 =
      "     0 [    1.0     2.0   30.0   40.0] vis [   1.0    2.0   30.0   40.0] op 1.000 sc 1.000 10000000\n";
  const std::string card1 =
      "     1 [    1.0     2.0   30.0   40.0] vis [   1.0    2.0   30.0   40.0] op 1.000 sc 1.000 10000000 INSTANT"
      " fill=#ff000080 border-width=0.5 z=7 intent=0x1f\n";
  const std::string row0 =
      "     0 [    0.0    50.0  100.0   20.0] vis [   0.0   50.0  100.0   20.0] op 0.250 sc 1.000 01\n";
  struct Row {
    std::string name, selector;
    std::uint64_t from;
    std::optional<std::uint64_t> to;
    std::string want;
  };
  const std::vector<Row> rows{
      {"an empty selector lists every track", "", 0, std::nullopt, "/app/card\n" + card0 + card1 + "/app/row\n" + row0},
      {"a selector matching nothing gives nothing", "menu", 0, std::nullopt, ""},
      {"a range without samples keeps the key line", "card", 2, 10, "/app/card\n"},
      {"the range ends before its end frame", "card", 0, 1, "/app/card\n" + card0},
  };
  Synthetic r = two_tracks();
  for (const Row& row : rows) EXPECT_EQ(dump_tracks(r.rec(), row.selector, row.from, row.to), row.want) << row.name;
}

}  // namespace
}  // namespace kelp::motion_gate::check::evidence
