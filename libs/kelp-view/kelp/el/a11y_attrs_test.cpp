/*
 * Checks the accessibility builders through the record they leave on an element. The first test
 * chains the setters and compares the result field by field and as a whole, then makes sure that
 * clearing a flag allocates nothing. The second compares pairs of records, with extras shared,
 * built apart or missing on one side.
 */
#include "kelp/el/a11y_attrs.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// Null when the element has no visual record. The pointer leads into the element's own record, so
// it must not outlive the element.
const AccessAttrs* access(const El& e) { return e.visual() != nullptr ? &e.visual()->access : nullptr; }

TEST(ElementAccessibility, BuildersFillTheRecordAndClearingCreatesNone) {
  const El e = El()
                   .level(2)
                   .expanded(false)
                   .toggled(Toggled::mixed)
                   .selected()
                   .selection_container()
                   .live(Live::assertive)
                   .help_only_when_truncated()
                   .description("Plays the take")
                   .value_range({.value = 3, .min = 0, .max = 10, .step = 0.5})
                   .value_text("3 of 10")
                   .shortcut("Ctrl+P")
                   .active_descendant("list/row-2")
                   .invalid()
                   .read_only()
                   .sort(SortOrder::descending)
                   .set_position(2, 9);
  ASSERT_NE(access(e), nullptr);
  const AccessAttrs& a = *access(e);
  EXPECT_EQ(a.level, 2u);
  // The field is an optional, so this fails for an unset state as well as for true.
  EXPECT_EQ(a.expanded, false);
  EXPECT_EQ(a.toggled, Toggled::mixed);
  EXPECT_TRUE(a.selected && a.selection_container && a.help_only_when_truncated);
  EXPECT_EQ(a.live, Live::assertive);
  ASSERT_TRUE(a.extras);
  // Comparing whole extras also catches a builder that writes into a neighbouring field.
  const A11yExtras want{.position = SetPosition{.position = 2, .size = 9},
                        .range = ValueRange{.value = 3, .min = 0, .max = 10, .step = 0.5},
                        .description = "Plays the take",
                        .value_text = "3 of 10",
                        .shortcut = "Ctrl+P",
                        .active_descendant = "list/row-2",
                        .invalid = true,
                        .read_only = true,
                        .sort = SortOrder::descending};
  EXPECT_EQ(*a.extras, want);

  struct Case {
    const char* name;
    std::function<El()> make;
  };
  const Case clearing[] = {
      {"not selected", [] { return El().selected(false); }},
      {"not invalid", [] { return El().invalid(false); }},
      {"not read-only", [] { return El().read_only(false); }},
  };
  // A null visual record is the stronger claim: neither the extras nor the record around them was
  // created.
  for (const Case& c : clearing) EXPECT_EQ(c.make().visual(), nullptr) << c.name;
  // Here `level` has already made the record, so only the check for existing extras can keep them
  // absent. The temporary element lives to the end of the full expression, long enough for this
  // read.
  EXPECT_FALSE(access(El().level(1).invalid(false))->extras) << "clearing a flag creates no extras";
}

TEST(ElementAccessibility, RecordsCompareTheirExtrasByValue) {
  struct Case {
    const char* name;
    El a, b;
    bool same;
  };
  // Each pair differs in at most one respect. In the third, both sides have level 1, so the
  // missing extras alone decide; in the fourth, neither side has extras, and that must count as
  // equal.
  const Case cases[] = {
      {"equal extras built apart", El().description("Saves"), El().description("Saves"), true},
      {"different descriptions", El().description("Saves"), El().description("Loads"), false},
      {"extras against none", El().description("Saves").level(1), El().level(1), false},
      {"states only", El().expanded(true), El().expanded(true), true},
      {"a different state", El().expanded(true), El().expanded(false), false},
  };
  for (const Case& c : cases) EXPECT_EQ(*access(c.a) == *access(c.b), c.same) << c.name;
  const El copied = cases[0].a;
  // The first row had equal extras in separate records; a copied element must point to the same
  // one.
  EXPECT_TRUE(access(copied)->extras.same_record(access(cases[0].a)->extras)) << "copies share the extras";
}

}  // namespace
}  // namespace kelp::el
