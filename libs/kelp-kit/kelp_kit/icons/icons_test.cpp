#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp_kit/icons/icons.h"

namespace kelp_kit {
namespace {

TEST(KitIconsTest, TableHoldsFifteenRowsInOrderWithTheirViewBoxes) {
  const struct {
    std::string_view key;
    float size;
  } rows[] = {{"kit-chevron-up", 16}, {"kit-caret-right", 16}, {"kit-check-small", 16}, {"kit-chevron-down", 16},
              {"kit-triangle-down", 16}, {"kit-triangle-right", 16}, {"kit-eye", 16}, {"kit-copy", 16},
              {"kit-dash", 20}, {"kit-lock", 16}, {"kit-check", 12}, {"kit-close", 16}, {"kit-search", 16},
              {"kit-eye-off", 16}, {"kit-circle-x", 16}};
  ASSERT_EQ(ICONS.size(), std::size(rows));
  for (std::size_t i = 0; i < ICONS.size(); ++i) {
    EXPECT_EQ(ICONS[i].key, rows[i].key) << i;
    EXPECT_EQ(ICONS[i].drawing.size, rows[i].size) << rows[i].key;
  }
}

TEST(KitIconsTest, MarkupIsQuotedWhole) {
  EXPECT_EQ(kit_icon("kit-check").drawing.markup,
            R"(<path d="M3 7.17905L5.02703 8.85135L9 3.5" stroke="currentColor" stroke-width="1.5" stroke-linecap="square"/>)");
  EXPECT_EQ(kit_icon("kit-dash").drawing.markup, R"(<rect x="5" y="9.5" width="10" height="1" fill="currentColor"/>)");
  EXPECT_EQ(kit_icon("kit-caret-right").drawing.markup, R"(<path d="M6 4L10 8L6 12V4Z" fill="currentColor"/>)");
}

TEST(KitIconsTest, EveryDrawingStartsWithATagAndPaintsInTheCurrentColourOnly) {
  std::set<std::string_view> keys;
  for (const KitIcon& icon : ICONS) {
    const std::string_view m = icon.drawing.markup;
    EXPECT_TRUE(m.starts_with("<")) << icon.key;
    EXPECT_NE(m.find("currentColor"), std::string_view::npos) << icon.key;
    EXPECT_EQ(m.find('#'), std::string_view::npos) << icon.key;
    for (const std::string_view paint : {"fill=\"", "stroke=\""}) {
      for (std::size_t at = m.find(paint); at != std::string_view::npos; at = m.find(paint, at + 1)) {
        EXPECT_TRUE(m.substr(at + paint.size()).starts_with("currentColor\"")) << icon.key;
      }
    }
    EXPECT_TRUE(keys.insert(icon.key).second) << icon.key;
  }
}

TEST(KitIconsTest, AnIconElementHoldsTheRowItself) {
  const KitIcon& check = kit_icon("kit-check");
  const kelp::el::El el = kelp::el::El::icon(check.drawing, 16);
  ASSERT_NE(el.decoration(), nullptr);
  EXPECT_EQ(el.decoration()->icon, &check.drawing);
}

}  // namespace
}  // namespace kelp_kit
