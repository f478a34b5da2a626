/*
 * Pins down the rules and exact user-visible texts of Shortcut with tables of cases, without a
 * display or keyboard. The make() helper fills the fields directly, so validate(), label() and the
 * comparisons also see values that create() would have lower-cased or refused. The create() test
 * then covers the path that joins the two steps.
 */
#include "shortcut/shortcut.h"

#include <gtest/gtest.h>

namespace talvo::shortcut {
namespace {

// Skips lower-casing and validation on purpose: cases such as "F5", "" or no key at all have to
// reach the tested method unchanged.
Shortcut make(std::optional<std::string> key, bool control, bool alt, bool shift, bool platform) {
  Shortcut s;
  s.key = std::move(key);
  s.control = control;
  s.alt = alt;
  s.shift = shift;
  s.platform = platform;
  return s;
}

TEST(ShortcutValidate, RulesInOrder) {
  // An empty text stands for success in the table.
  const std::string ok;
  const std::string two = "Press at least two modifier keys.";
  const std::string regular = "Include a regular key on this operating system.";
  const std::string needs = "Include Ctrl, Alt, or the system modifier with a key.";
  const std::string vocab = "Use a letter, number, function key, Space, or a navigation key.";
  struct Case {
    Shortcut shortcut;
    std::string error;
  };
  // Each group aims at one rule: missing key, missing modifier, then vocabulary. The function key
  // rows surround the range 1 to 24 and its plain decimal form: "f0" and "f01" fail on the leading
  // zero, "f25" on the range, "f+1" on the sign and "f99999" on its length. "f" alone passes as a
  // letter.
  const Case cases[] = {
      {make(std::nullopt, false, false, false, false), two},
      {make(std::nullopt, true, false, false, false), two},
      {make(std::nullopt, true, true, false, false), regular},
      {make(std::nullopt, false, false, true, true), regular},
      {make("a", false, false, true, false), needs},
      {make("zz", false, false, true, false), needs},  // the modifier rule comes first
      {make("a", false, false, false, true), ok},
      {make("A", true, false, false, false), ok},
      {make("7", false, true, false, false), ok},
      {make("f", true, false, false, false), ok},
      {make("f1", true, false, false, false), ok},
      {make("f24", true, false, false, false), ok},
      {make("f0", true, false, false, false), vocab},
      {make("f25", true, false, false, false), vocab},
      {make("f01", true, false, false, false), vocab},
      {make("f+1", true, false, false, false), vocab},
      {make("f99999", true, false, false, false), vocab},
      {make("fx", true, false, false, false), vocab},
      {make("F5", true, false, false, false), vocab},
      {make("Space", true, false, false, false), vocab},
      {make("", true, false, false, false), vocab},
      {make("escape", true, false, false, false), vocab},
      {make("\xC3\xA9", true, false, false, false), vocab},
      {make("pagedown", true, false, false, false), ok},
      {make("right", true, false, false, false), ok},
  };
  for (const Case& c : cases) {
    auto result = c.shortcut.validate();
    // Success becomes an empty string, so one comparison covers both outcomes and also fails when
    // the wrong rule answers. The key is printed because the loop gives all cases the same source
    // line.
    EXPECT_EQ(result ? std::string() : result.error().message(), c.error) << c.shortcut.key.value_or("<none>");
  }
}

// "SPACE" must come out equal to the default shortcut, which proves both the lower-casing and that
// each flag reaches its own member. "Q" with Shift alone shows that create() passes on the error
// of validate().
TEST(ShortcutCreate, LowerCasesTheKeyAndValidates) {
  auto space = Shortcut::create("SPACE", true, false, true, false);
  ASSERT_TRUE(space);
  EXPECT_EQ(*space, Shortcut::default_shortcut());
  EXPECT_EQ(space->label(), "Ctrl + Shift + Space");

  auto f5 = Shortcut::create("F5", false, true, false, false);
  ASSERT_TRUE(f5);
  EXPECT_EQ(f5->key, "f5");

  auto bad = Shortcut::create("Q", false, false, true, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Include Ctrl, Alt, or the system modifier with a key.");
}

// The row with all modifiers set fixes their order. The keyless row shows that label() also works
// on a combination that validate() refuses, and leaves no trailing " + ".
TEST(ShortcutLabel, ModifiersInFixedOrderThenTheKey) {
  struct Case {
    Shortcut shortcut;
    std::string label;
  };
  const Case cases[] = {
      {make("pagedown", true, true, true, true), "Ctrl + Alt + Shift + Super + Page Down"},
      {make("v", true, false, true, false), "Ctrl + Shift + V"},
      {make("f5", false, true, false, false), "Alt + F5"},
      {make(std::nullopt, true, true, false, false), "Ctrl + Alt"},
      {make("pageup", false, false, false, true), "Super + Page Up"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shortcut.label(), c.label);
}

// The empty name must not be indexed, "7" has no capital, and a name that starts with a two-byte
// UTF-8 character must keep its bytes.
TEST(KeyDisplayName, CapitalisesASingleByteFirstCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"pageup", "Page Up"}, {"pagedown", "Page Down"}, {"space", "Space"}, {"f5", "F5"},
      {"backspace", "Backspace"}, {"v", "V"}, {"", ""}, {"7", "7"}, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const auto& [key, shown] : cases) EXPECT_EQ(key_display_name(key), shown);
}

// Equality is exact: "v" differs from "V", and no key differs from an empty key. The last two
// checks add Alt and drop Shift, since either change must stop the match.
TEST(Shortcut, EqualityAndThePasteLastCombination) {
  EXPECT_EQ(make("v", true, false, true, false), make("v", true, false, true, false));
  EXPECT_NE(make("v", true, false, true, false), make("V", true, false, true, false));
  EXPECT_NE(make(std::nullopt, true, true, false, false), make("", true, true, false, false));
  EXPECT_TRUE(is_paste_last_combination(make("v", true, false, true, false)));
  EXPECT_FALSE(is_paste_last_combination(make("v", true, true, true, false)));
  EXPECT_FALSE(is_paste_last_combination(make("v", true, false, false, false)));
}

}  // namespace
}  // namespace talvo::shortcut
