/*
 * Pins the icon table down from four sides: the order and view box of its rows, the exact markup,
 * the rules the markup keeps, and the identity of the drawing an element holds. The expected
 * values are written out in full instead of being derived from the table, so a deliberate change
 * to an icon has to be made in both places.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp_kit/icons/icons.h"

namespace kelp_kit {
namespace {

TEST(KitIconsTest, TableHoldsFifteenRowsInOrderWithTheirViewBoxes) {
  // Listed in table order, because the loop compares by index. Reordering the table fails this
  // test even when no icon has changed.
  const struct {
    std::string_view key;
    float size;
  } rows[] = {{"kit-chevron-up", 16}, {"kit-caret-right", 16}, {"kit-check-small", 16}, {"kit-chevron-down", 16},
              {"kit-triangle-down", 16}, {"kit-triangle-right", 16}, {"kit-eye", 16}, {"kit-copy", 16},
              {"kit-dash", 20}, {"kit-lock", 16}, {"kit-check", 12}, {"kit-close", 16}, {"kit-search", 16},
              {"kit-eye-off", 16}, {"kit-circle-x", 16}};
  // An assertion and not an expectation: with unequal sizes the loop could read past the end of
  // `rows`, so the test has to stop here.
  ASSERT_EQ(ICONS.size(), std::size(rows));
  for (std::size_t i = 0; i < ICONS.size(); ++i) {
    EXPECT_EQ(ICONS[i].key, rows[i].key) << i;
    EXPECT_EQ(ICONS[i].drawing.size, rows[i].size) << rows[i].key;
  }
}

TEST(KitIconsTest, MarkupIsQuotedWholeInEveryRow) {
  // Raw strings let the markup keep its quotation marks unescaped. The comparison is exact, so
  // even a changed space or a differently written number fails.
  const struct {
    std::string_view key, markup;
  } rows[] = {
      {"kit-chevron-up",
       R"(<path d="M11 9.5L8 6.5L5 9.5" stroke="currentColor" stroke-width="1" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"kit-caret-right",
       R"(<path d="M6 4L10 8L6 12V4Z" fill="currentColor"/>)"},
      {"kit-check-small",
       R"(<path d="M3.53564 8.17857L6.39279 11.75L12.4642 4.25" stroke="currentColor" stroke-width="1" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"kit-chevron-down",
       R"(<path d="M5 6.5L8 9.5L11 6.5" stroke="currentColor" stroke-width="1" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"kit-triangle-down",
       R"(<path d="M4 6H12L8 10.5L4 6Z" fill="currentColor"/>)"},
      {"kit-triangle-right",
       R"(<path d="M6.75194 10.62376C6.41861 10.81816 6 10.57776 6 10.19186V5.8079C6 5.422 6.41861 5.1816 6.75194 5.376L10.5096 7.56797C10.8404 7.76091 10.8404 8.23881 10.5096 8.43175L6.75194 10.62376Z" fill="currentColor"/>)"},
      {"kit-eye",
       R"(<path d="M1 8s2.5-4.5 7-4.5S15 8 15 8s-2.5 4.5-7 4.5S1 8 1 8Z" stroke="currentColor" stroke-linejoin="round"/><circle cx="8" cy="8" r="2" stroke="currentColor"/>)"},
      {"kit-copy",
       R"(<path d="M4.5 4.5V2.5H13.5V11.5H11.5M2.5 4.5H11.5V13.5H2.5V4.5Z" stroke="currentColor"/>)"},
      {"kit-dash",
       R"(<rect x="5" y="9.5" width="10" height="1" fill="currentColor"/>)"},
      {"kit-lock",
       R"(<rect x="3.5" y="7" width="9" height="7" rx="1" stroke="currentColor"/><path d="M5.5 7V4.5a2.5 2.5 0 0 1 5 0V7M8 10v1.5" stroke="currentColor" stroke-linecap="round"/>)"},
      {"kit-check",
       R"(<path d="M3 7.17905L5.02703 8.85135L9 3.5" stroke="currentColor" stroke-width="1.5" stroke-linecap="square"/>)"},
      {"kit-close",
       R"(<path d="M4.25 11.75L11.75 4.25" stroke="currentColor"/><path d="M11.75 11.75L4.25 4.25" stroke="currentColor"/>)"},
      {"kit-search",
       R"(<path d="M14 14L10.3454 10.3454M6.88889 11.7778C9.58889 11.7778 11.7778 9.58889 11.7778 6.88889C11.7778 4.18889 9.58889 2 6.88889 2C4.18889 2 2 4.18889 2 6.88889C2 9.58889 4.18889 11.7778 6.88889 11.7778Z" stroke="currentColor"/>)"},
      {"kit-eye-off",
       R"(<path d="m2 2 12 12M6.2 3.7A8 8 0 0 1 8 3.5C12.5 3.5 15 8 15 8a13 13 0 0 1-2.4 2.8M10.3 12.1a8 8 0 0 1-2.3.4C3.5 12.5 1 8 1 8a13 13 0 0 1 2.5-2.9M6.6 6.6a2 2 0 0 0 2.8 2.8" stroke="currentColor" stroke-linecap="round" stroke-linejoin="round"/>)"},
      {"kit-circle-x",
       R"(<path d="M6 6L10 10M10 6L6 10M14.5 8C14.5 11.5899 11.5899 14.5 8 14.5C4.41015 14.5 1.5 11.5899 1.5 8C1.5 4.41015 4.41015 1.5 8 1.5C11.5899 1.5 14.5 4.41015 14.5 8Z" stroke="currentColor"/>)"},
  };
  // Rows are found by key, so their order doesn't matter here. A key that has left the table stops
  // the whole program instead of failing this one check.
  for (const auto& row : rows) EXPECT_EQ(kit_icon(row.key).drawing.markup, row.markup) << row.key;
}

TEST(KitIconsTest, EveryDrawingStartsWithATagAndPaintsInTheCurrentColourOnly) {
  std::set<std::string_view> keys;
  for (const KitIcon& icon : ICONS) {
    const std::string_view m = icon.drawing.markup;
    // Leading white space or bare text before the first tag fails this check.
    EXPECT_TRUE(m.starts_with("<")) << icon.key;
    EXPECT_NE(m.find("currentColor"), std::string_view::npos) << icon.key;
    // Rules out hex colours, and also references such as url(#name), which contain the same
    // character.
    EXPECT_EQ(m.find('#'), std::string_view::npos) << icon.key;
    // The equals sign and quotation mark are part of the search text, so stroke-width and
    // stroke-linecap don't match `stroke="`.
    for (const std::string_view paint : {"fill=\"", "stroke=\""}) {
      // The search resumes one character after the last match, so a drawing with several painted
      // shapes has them all checked.
      for (std::size_t at = m.find(paint); at != std::string_view::npos; at = m.find(paint, at + 1)) {
        // The closing quotation mark is included, so the value must be exactly currentColor. Even
        // fill="none" would fail, so a shape without a fill has to leave the attribute out.
        EXPECT_TRUE(m.substr(at + paint.size()).starts_with("currentColor\"")) << icon.key;
      }
    }
    // insert() reports false in `second` when the key is already in the set, which is how a
    // duplicate shows up.
    EXPECT_TRUE(keys.insert(icon.key).second) << icon.key;
  }
}

TEST(KitIconsTest, AnIconElementHoldsTheRowItself) {
  // Must stay a reference: a copy of the row would have its own drawing at another address, and
  // the comparison at the end would fail.
  const KitIcon& check = kit_icon("kit-check");
  const kelp::el::El el = kelp::el::El::icon(check.drawing, 16);
  // Stops the test on null, as the next line dereferences the decoration.
  ASSERT_NE(el.decoration(), nullptr);
  // Compares addresses, not contents. The address is the icon's identity for the glyph cache, so
  // an equal copy of the drawing wouldn't do.
  EXPECT_EQ(el.decoration()->icon, &check.drawing);
}

}  // namespace
}  // namespace kelp_kit
