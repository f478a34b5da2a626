/*
 * Checks the cache's key encoding, matching rules, eviction order and use of the overflow record.
 * The helpers measure and perform build the two kinds of request, and sized builds a plain result.
 * Several tests read the packed state through word() and overflow(), so a change to the bit layout
 * or to when the record is allocated has to be carried over here.
 */
#include "kelp_layout/cache.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace kelp_layout::cache {
namespace {

using box_layout::AvailableSpace;
using box_layout::RequestedAxis;
using box_layout::RunMode;
using box_layout::SizingMode;

// Builds a size request with nothing known, a definite available width and max-content height.
// Tests get distinct keys by varying avail_w alone.
LayoutInput measure(float avail_w, RequestedAxis axis = RequestedAxis::Both, std::optional<float> parent_w = 100,
                    std::optional<float> parent_h = 50) {
  LayoutInput in;
  in.run_mode = RunMode::ComputeSize;
  in.axis = axis;
  in.available_space = {AvailableSpace::definite(avail_w), AvailableSpace::max_content()};
  in.parent_size = {parent_w, parent_h};
  return in;
}

// The width is both known and available, but only the known value enters the key, because
// axis_value prefers it.
LayoutInput perform(float w) {
  LayoutInput in;
  in.run_mode = RunMode::PerformLayout;
  in.known_dimensions = {w, std::nullopt};
  in.available_space = {AvailableSpace::definite(w), AvailableSpace::max_content()};
  return in;
}

LayoutOutput sized(float w, float h) { return LayoutOutput::of_size({w, h}); }

TEST(LayoutCacheKeys, AxisValuesAndKinds) {
  struct KeyCase {
    std::string name;
    LayoutInput in;
    std::uint64_t size_key;
    std::uint32_t kind;
  };
  auto with = [](std::optional<float> kw, AvailableSpace aw, AvailableSpace ah) {
    LayoutInput in;
    in.known_dimensions = {kw, std::nullopt};
    in.available_space = {aw, ah};
    return in;
  };
  // Held in 64 bits so that the shift by 32 below keeps the value.
  const std::uint64_t minus100 = std::bit_cast<std::uint32_t>(-100.0f);
  std::vector<KeyCase> cases = {
      {"definite 100 is -100's bits", with(std::nullopt, AvailableSpace::definite(100), AvailableSpace::min_content()),
       (minus100 << 32) | 0xff800000u, 3},
      {"known -100", with(-100.0f, AvailableSpace::max_content(), AvailableSpace::max_content()),
       (minus100 << 32) | 0x7f800000u, 2},
  };
  // The first case has both axes free, which is kind 3. The second knows its width, which clears
  // the low bit and leaves 2.
  for (const KeyCase& c : cases) {
    EntryKey k = key_of(c.in);
    EXPECT_EQ(k.size_key, c.size_key) << c.name;
    EXPECT_EQ(k.kind, c.kind) << c.name;
  }
  // Same bits, told apart by the kind code.
  EXPECT_EQ(key_of(cases[0].in).size_key >> 32, key_of(cases[1].in).size_key >> 32);
  // A horizontal request sets bit 63 and leaves bit 31 clear. The absent parent width is infinity,
  // so the upper half is 0xff800000 and the lower half is the plain bits of 20.
  LayoutInput h = measure(10, RequestedAxis::Horizontal, std::nullopt, 20);
  EntryKey k = key_of(h);
  EXPECT_EQ(k.parent_key, (std::uint64_t{0x7f800000u | 0x80000000u} << 32) | std::bit_cast<std::uint32_t>(20.0f));
  h.sizing_mode = SizingMode::ContentSize;
  h.bottom_margin_collapsible = true;
  // Content sizing adds 0 and the collapsible bottom margin adds 4.
  EXPECT_EQ(key_of(h).mode, 4u);
}

TEST(LayoutCache, PerformAndMeasureEntriesAreSeparate) {
  LayoutCache c;
  c.store(measure(100), sized(10, 20));
  // The same request in the other run mode must miss: its keys agree, but the final bit was never
  // set.
  LayoutInput p = measure(100);
  p.run_mode = RunMode::PerformLayout;
  EXPECT_FALSE(c.get(p));
  LayoutCache d;
  d.store(perform(80), sized(80, 5));
  // The reverse case: a final entry occupies no measure slot, so the size request finds nothing.
  LayoutInput m = perform(80);
  m.run_mode = RunMode::ComputeSize;
  EXPECT_FALSE(d.get(m));
  auto hit = d.get(perform(80));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->size, (box_layout::Size<float>{80, 5}));
}

TEST(LayoutCache, MeasureMatchingByAxisAndParent) {
  struct MatchCase {
    std::string name;
    LayoutInput stored, query;
    bool hit;
  };
  std::vector<MatchCase> cases = {
      {"one axis hits a both-axes slot", measure(100, RequestedAxis::Both), measure(100, RequestedAxis::Horizontal), true},
      {"both axes miss a one-axis slot", measure(100, RequestedAxis::Horizontal), measure(100, RequestedAxis::Both), false},
      {"other axis misses", measure(100, RequestedAxis::Horizontal), measure(100, RequestedAxis::Vertical), false},
      {"parent height ignored", measure(100, RequestedAxis::Both, 100, 50), measure(100, RequestedAxis::Both, 100, 999), true},
      {"parent width compared", measure(100, RequestedAxis::Both, 100, 50), measure(100, RequestedAxis::Both, 101, 50), false},
      {"other available width", measure(100), measure(99), false},
  };
  for (const MatchCase& c : cases) {
    // A fresh cache for each case keeps an earlier entry from producing the hit.
    LayoutCache cache;
    cache.store(c.stored, sized(1, 2));
    EXPECT_EQ(cache.get(c.query).has_value(), c.hit) << c.name;
  }
}

TEST(LayoutCache, SecondChanceEviction) {
  LayoutCache c;
  // Nine different widths fill slots 0 to 8 in order, so input i sits in slot i.
  for (int i = 0; i < 9; ++i) c.store(measure(static_cast<float>(i)), sized(static_cast<float>(i), 1));
  EXPECT_EQ(c.word() & 0x1ffu, 0x1ffu);          // all occupied
  EXPECT_EQ((c.word() >> 10) & 0x1ffu, 0x1ffu);  // all referenced
  EXPECT_EQ((c.word() >> 19) & 0xfu, 0u);        // cursor wrapped to 0
  // With every slot referenced, the clock clears all nine bits, returns to 0 and evicts input 0.
  // Slot 0 then holds input 9, and the cursor moves on to 1.
  c.store(measure(9), sized(9, 1));
  // Every referenced bit was cleared round the clock, slot 0 taken and referenced.
  EXPECT_EQ((c.word() >> 10) & 0x1ffu, 1u);
  EXPECT_EQ((c.word() >> 19) & 0xfu, 1u);
  EXPECT_FALSE(c.get(measure(0)));
  EXPECT_TRUE(c.get(measure(9)));
  // A hit gives its slot a second chance: slot 1 (input 1) is skipped, slot 2 evicted.
  ASSERT_TRUE(c.get(measure(1)));
  // The cursor starts at slot 1, whose bit the hit above has set. It clears that bit, moves to
  // slot 2, finds it unreferenced and puts input 10 there.
  c.store(measure(10), sized(10, 1));
  EXPECT_TRUE(c.get(measure(1)));
  EXPECT_FALSE(c.get(measure(2)));
  EXPECT_TRUE(c.get(measure(10)));
}

TEST(LayoutCache, SameKeyUpdatesInPlace) {
  LayoutCache c;
  c.store(measure(5), sized(1, 1));
  // An equal key overwrites the size in slot 0 instead of taking slot 1, so the occupied mask
  // stays 1.
  c.store(measure(5), sized(2, 3));
  EXPECT_EQ(c.word() & 0x1ffu, 1u);
  EXPECT_EQ(c.get(measure(5))->size, (box_layout::Size<float>{2, 3}));
  EXPECT_EQ(c.overflow(), nullptr);  // two slots need no allocation
}

TEST(LayoutCache, SizingModeChangeEmptiesTheCache) {
  LayoutCache c;
  // Both entries are stored under one mode, so the later store has a final entry and a measure
  // slot to drop.
  c.store(perform(10), sized(10, 10));
  c.store(measure(10), sized(10, 10));
  LayoutInput other = measure(20);
  other.sizing_mode = SizingMode::ContentSize;
  c.store(other, sized(1, 1));
  // These would miss on the mode bits alone; the occupancy bits are cleared as well, so the old
  // entries cannot return when the mode changes back.
  EXPECT_FALSE(c.get(perform(10)));
  EXPECT_FALSE(c.get(measure(10)));
  EXPECT_TRUE(c.get(other));
}

TEST(LayoutCache, CollapsibleMeasuresAreNotKept) {
  LayoutCache c;
  LayoutOutput out = sized(5, 5);
  // One non-zero margin part is enough to keep a measured size out of the cache.
  out.top_margin = {4, 0};
  c.store(measure(30), out);
  EXPECT_FALSE(c.get(measure(30)));
  LayoutOutput through = sized(5, 0);
  // Here both margins are zero, so the collapse-through flag alone has to cause the refusal.
  through.margins_can_collapse_through = true;
  c.store(measure(30), through);
  EXPECT_FALSE(c.get(measure(30)));
}

TEST(LayoutCache, RarePartsLiveInTheOverflowRecord) {
  LayoutCache c;
  LayoutOutput out = sized(50, 20);
  // The horizontal baseline, the top margin and the content minimum each need the record. The
  // vertical baseline does not: it is kept in the final entry, with NaN for none.
  out.first_baselines = {7.0f, 12.0f};
  out.top_margin = {3, -1};
  out.content_min = {-4, 0};
  c.store(perform(50), out);
  ASSERT_NE(c.overflow(), nullptr);
  auto hit = c.get(perform(50));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first_baselines.x, 7.0f);
  EXPECT_EQ(hit->first_baselines.y, 12.0f);
  EXPECT_EQ(hit->top_margin, (box_layout::CollapsibleMargin{3, -1}));
  EXPECT_EQ(hit->content_min.width, -4);
  // A plain result under the same key must not inherit the baselines of the one it replaces. The
  // record itself stays and only its tag goes back to absent.
  c.store(perform(50), sized(50, 20));
  auto plain = c.get(perform(50));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->first_baselines.x);
  EXPECT_FALSE(plain->first_baselines.y);
  EXPECT_EQ(c.overflow()->tag, kRareAbsent);
}

TEST(LayoutCache, ClearKeepsOnlyTheModeBits) {
  LayoutCache c;
  LayoutInput in = measure(1);
  // Inherent sizing gives 1 and the collapsible top margin 2, hence mode 3 in the expected word.
  in.top_margin_collapsible = true;
  // Four different widths go past the two inline slots, so slots 2 and 3 force the overflow record
  // into being.
  for (int i = 0; i < 4; ++i) {
    LayoutInput x = in;
    x.available_space.width = AvailableSpace::definite(static_cast<float>(i));
    c.store(x, sized(1, 1));
  }
  ASSERT_NE(c.overflow(), nullptr);
  c.clear();
  // Comparing the whole word also shows that the referenced bits, the cursor and the inline kinds
  // were reset.
  EXPECT_EQ(c.word(), 3u << 23);  // inherent sizing, top margin collapsible
  EXPECT_EQ(c.overflow()->slot_kinds, 0);
  EXPECT_TRUE(c.is_empty());
}

}  // namespace
}  // namespace kelp_layout::cache
