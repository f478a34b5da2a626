/*
 * Tests cap_text on its own and then the rows built by hint_text, reading label, layout, colours
 * and cap texts from the element tree. The row is expected to carry the accessible label while its
 * caps stay hidden.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/controls/key_hint.h"

namespace kelp_kit {
namespace {

// "K" stays "K" by the fallback: its upper case lowers to "k", which differs from the input, so
// the name is returned as given. "ß" has no single-character upper case in ICU's simple mapping
// and maps to itself.
TEST(KitKeyHintTest, CapTextUpperCasesOnlySingleCharactersThatRoundTrip) {
  const struct {
    std::string name, shown;
  } cases[] = {{"k", "K"}, {"K", "K"}, {"Ctrl", "Ctrl"}, {"Esc", "Esc"}, {"↵", "↵"}, {"ß", "ß"}, {"é", "É"},
               {"ſ", "ſ"}, {"", ""}};
  for (const auto& k : cases) EXPECT_EQ(cap_text(k.name), k.shown) << k.name;
}

TEST(KitKeyHintTest, TheRowSpeaksForItsHiddenCaps) {
  const KitTheme theme = KitTheme::base(false);
  // The lower-case "k" shows the split: the label keeps "k", while the second cap draws "K".
  const El row = hint_text({.keys = {"Ctrl", "k"}}, theme);
  EXPECT_EQ(row.role(), "group");
  EXPECT_EQ(row.label(), "Ctrl k");
  EXPECT_EQ(row.style().expand().gap.width, kelp::el::Length::points(2));
  EXPECT_EQ(row.style().expand().gap.height, kelp::el::Length::points(2));
  // Stops the test on a wrong count, since the loop below indexes both children.
  ASSERT_EQ(row.children().size(), 2u);
  const struct {
    std::string key, text;
  } caps[] = {{"key0", "Ctrl"}, {"key1", "K"}};
  for (std::size_t i = 0; i < 2; ++i) {
    const El& cap = row.children()[i];
    EXPECT_EQ(cap.key(), caps[i].key);
    EXPECT_TRUE(cap.hidden_from_access());
    const auto s = cap.style().expand();
    EXPECT_EQ(s.min_size.width, kelp::el::Length::points(14));
    EXPECT_EQ(s.size.height, kelp::el::Length::points(14));
    EXPECT_EQ(s.padding.left, kelp::el::Length::points(4));
    EXPECT_EQ(cap.paint().radii[2], 2);
    ASSERT_EQ(cap.children().size(), 1u);
    const kelp::el::TextBody& text = *cap.children()[0].text_body();
    EXPECT_EQ(text.text, caps[i].text);
    EXPECT_EQ(text.style.size, 11);
    EXPECT_EQ(text.style.weight, 500);
    EXPECT_EQ(text.style.line_height, 11);
  }
}

// `plain` switches both colours at once: the fill disappears and the ink goes from muted to faint.
TEST(KitKeyHintTest, TonesPickTheCapFillAndInk) {
  const KitTheme theme = KitTheme::base(true);
  const struct {
    bool plain;
    Color fill, ink;
  } cases[] = {{false, theme.colors.layer_3, theme.colors.text_muted}, {true, Color{}, theme.colors.text_faint}};
  for (const auto& k : cases) {
    const El row = hint_text({.keys = {"Esc"}, .plain = k.plain}, theme);
    EXPECT_EQ(row.children()[0].paint().background, k.fill);
    EXPECT_EQ(row.children()[0].children()[0].text_body()->color, k.ink);
  }
}

// With no keys the label is still set, to an empty string, and is not left absent.
TEST(KitKeyHintTest, NoKeysMakeAnEmptyRow) {
  const El row = hint_text({}, KitTheme::base(false));
  EXPECT_TRUE(row.children().empty());
  EXPECT_EQ(row.label(), "");
}

}  // namespace
}  // namespace kelp_kit
