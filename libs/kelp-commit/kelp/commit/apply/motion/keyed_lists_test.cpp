/*
 * Fills both lists of a FlightState with the same nodes, filters them by a settle list and checks
 * which entries survive, in what order and with what data.
 */
#include "kelp/commit/apply/motion/keyed_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/commit/apply/motion/flights.h"

namespace kelp::commit::apply::motion {
namespace {

TEST(KeyedLists, KeepsTheEntriesOfListedElementsInTheirOrder) {
  struct Case {
    std::vector<NodeId> listed;  // the elements still in flight, in their own order
    std::vector<NodeId> kept;
  };
  // The first case lists 7 before 3 yet expects {3, 7}: the order comes from the filtered lists.
  for (const Case& c : std::vector<Case>{{{7, 3}, {3, 7}}, {{5}, {5}}, {{9}, {}}, {{}, {}}}) {
    FlightState state;
    for (const NodeId id : {3, 5, 7}) {
      // The offset repeats the id, so data that ended up under another node shows below.
      state.landed.push_back({.node = id, .start_offset = {static_cast<float>(id), 0}});
      state.flight_ids.push_back(id);
    }
    for (const NodeId id : c.listed) state.settle.push_back({.id = id, .frame = {}});
    state.flight_data().retain_listed(state.settle);
    std::vector<NodeId> landed;
    for (const runtime::motion::FlightRecord& r : state.landed) {
      EXPECT_EQ(r.start_offset[0], static_cast<float>(r.node)) << "a kept record keeps its own data";
      landed.push_back(r.node);
    }
    EXPECT_EQ(landed, c.kept);
    EXPECT_EQ(state.flight_ids, c.kept);
  }
}

}  // namespace
}  // namespace kelp::commit::apply::motion
