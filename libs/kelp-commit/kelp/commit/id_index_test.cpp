/*
 * Fills id tables with differently spread ids and checks each against a std::map given the same
 * entries, so that a lost, doubled or misplaced entry shows up. These tables grow through their
 * inserts, which exercises probing and rehashing along with lookup. Further cases settle which
 * write wins for a repeated id, that a refill after a clear brings nothing back, and which keys
 * end the program.
 */
#include "kelp/commit/id_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelp::commit {
namespace {

// Ids as windows hand them out (a dense run from the counter) and as long-lived
// windows hold them (sparse, far apart, sharing low bits so that they meet at
// the same home place), each filled past several growth steps.
struct IdPattern {
  std::string name;
  std::uint64_t first;
  std::uint64_t step;
  std::uint32_t count;
};

std::vector<std::uint64_t> ids_of(const IdPattern& p) {
  std::vector<std::uint64_t> ids;
  for (std::uint32_t i = 0; i < p.count; ++i) ids.push_back(p.first + p.step * i);
  return ids;
}

TEST(IdIndex, FindsEveryIdItHoldsAndNoOther) {
  const std::vector<IdPattern> patterns{
      {.name = "dense", .first = 1, .step = 1, .count = 3000},
      {.name = "sparse", .first = 7, .step = 1ull << 32, .count = 700},
      {.name = "top bits", .first = 1ull << 63, .step = 1ull << 40, .count = 300},
  };
  for (const IdPattern& p : patterns) {
    IdIndex index;
    std::map<std::uint64_t, std::uint32_t> want;
    const std::vector<std::uint64_t> ids = ids_of(p);
    for (std::uint32_t i = 0; i < ids.size(); ++i) {
      // The value i * 3 + 1 is never 0 here, so a place left at its default cannot pass for a
      // stored entry.
      index.emplace(ids[i], i * 3 + 1);
      want[ids[i]] = i * 3 + 1;
    }
    ASSERT_EQ(index.size(), want.size()) << p.name;
    for (const auto& [id, value] : want) {
      const auto at = index.find(id);
      ASSERT_NE(at, index.end()) << p.name << " " << id;
      EXPECT_EQ(at->second, value) << p.name << " " << id;
      EXPECT_EQ(index.at(id), value) << p.name;
    }
    // Ids between the held ones, and past them, are absent.
    for (const std::uint64_t id : ids) {
      // With step 1 there is no gap between ids, so the count is added: 1 to 3000 become 3001 to
      // 6000. With wider steps, half a step lands between two held ids.
      EXPECT_FALSE(index.contains(id + p.step / 2 + (p.step == 1 ? p.count : 0))) << p.name << " " << id;
    }
    // Walking the table meets each entry once.
    std::map<std::uint64_t, std::uint32_t> walked;
    // The walk follows the slots and not the ids, so entries are gathered in a map before
    // comparing; meeting an id twice makes the emplace fail.
    for (const auto& [id, value] : index) EXPECT_TRUE(walked.emplace(id, value).second) << p.name;
    EXPECT_EQ(walked, want) << p.name;
  }
}

TEST(IdIndex, AddingKeepsAssigningReplacesAndAbsentReadsAsDefault) {
  IdIndex index;
  EXPECT_TRUE(index.try_emplace(5, 1).second);
  EXPECT_FALSE(index.try_emplace(5, 2).second);
  EXPECT_EQ(index.at(5), 1u);
  index.insert_or_assign(5, 9);
  EXPECT_EQ(index.at(5), 9u);
  // Reading an absent id through the brackets adds it, which is why the size below is 2.
  EXPECT_EQ(index[6], 0u);
  index[6] = 4;
  EXPECT_EQ(index.at(6), 4u);
  EXPECT_EQ(index.size(), 2u);
  const IdIndex listed{{6, 4}, {5, 9}, {6, 7}};
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.at(6), 4u) << "the first of two entries of one id stands";
}

TEST(IdIndex, AClearedTableHoldsNothingOfItsLastFill) {
  IdIndex index;
  for (std::uint64_t id = 1; id <= 500; ++id) index.emplace(id, static_cast<std::uint32_t>(id));
  index.clear();
  EXPECT_TRUE(index.empty());
  // The cleared table still has its slots, so begin must skip all of them to equal end.
  EXPECT_EQ(index.begin(), index.end());
  // These 200 ids fit in the 1024 slots left from the first fill, so no rehash replaces the used
  // storage.
  for (std::uint64_t id = 1000; id < 1200; ++id) index.emplace(id, static_cast<std::uint32_t>(id - 1000));
  EXPECT_EQ(index.size(), 200u);
  for (std::uint64_t id = 1; id <= 500; ++id) EXPECT_FALSE(index.contains(id)) << id;
  for (std::uint64_t id = 1000; id < 1200; ++id) EXPECT_EQ(index.at(id), id - 1000);
}

TEST(IdIndexDeathTest, AnAbsentIdOrTheMarkerIdStopsTheProgram) {
  IdIndex index{{3, 0}};
  EXPECT_DEATH((void)index.at(4), "no entry found for key");
  EXPECT_DEATH(index.emplace(IdIndex::kEmpty, 1), "the largest id marks an empty place");
}

}  // namespace
}  // namespace kelp::commit
