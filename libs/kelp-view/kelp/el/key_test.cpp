/*
 * Builds a Key from each kind of value the cases name and checks its debug_form text, then checks
 * which keys compare equal and which is_text_key accepts.
 */
#include "kelp/el/key.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::el {
namespace {

TEST(Key, PrintedForm) {
  struct Case {
    Key key;
    std::string want;
  };
  const std::vector<Case> cases = {
      {NamedKey::Enter, "Enter"},
      {NamedKey::PageDown, "PageDown"},
      {NamedKey::ContextMenu, "ContextMenu"},
      {CommandKey{'c'}, "Command('c')"},
      {CommandKey{'\''}, "Command('\\'')"},
      {FunctionKey{5}, "Function(5)"},
      {ModifierChange{ModifierKey::ShiftLeft, true}, "Modifier { modifier: ShiftLeft, pressed: true }"},
      {TextKey{"a"}, "Text(\"a\")"},
      {TextKey{"say \"hi\"\n"}, "Text(\"say \\\"hi\\\"\\n\")"},
      {TextKey{"\x01\xc3\xa9"}, "Text(\"\\u{1}\xc3\xa9\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(debug_form(c.key), c.want) << c.want;
}

TEST(Key, Equality) {
  EXPECT_NE(Key{CommandKey{'c'}}, Key{TextKey{"c"}});
  EXPECT_NE(Key{CommandKey{'c'}}, Key{CommandKey{'C'}});
  const Key down = ModifierChange{ModifierKey::AltLeft, true};
  const Key up = ModifierChange{ModifierKey::AltLeft, false};
  EXPECT_NE(down, up);
  // Text keys compare by their text, not by where it is kept.
  const std::string typed = "abc";
  // substr(2) of "abc" is "c" and must match; substr(1) is "bc" and must not.
  EXPECT_EQ(Key{TextKey{typed.substr(2)}}, Key{TextKey{"c"}});
  EXPECT_NE(Key{TextKey{typed.substr(1)}}, Key{TextKey{"c"}});
  EXPECT_TRUE(is_text_key(TextKey{"x"}));
  EXPECT_FALSE(is_text_key(NamedKey::Tab));
}

}  // namespace
}  // namespace kelp::el
