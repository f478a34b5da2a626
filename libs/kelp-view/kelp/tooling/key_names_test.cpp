/*
 * Runs chords through parse_key and checks the shortcut or the error that comes back, then the
 * labels of shortcuts read this way. Expected keys are codes of the key table, written out or
 * looked up by name. A case without a wanted shortcut must fail, with a message that quotes the
 * chord untouched.
 */
#include "kelp/tooling/key_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kelp/shortcuts/keys/key_table.h"

namespace kelp::tooling::key_names {
namespace {

namespace mod = shortcuts::keys::Modifiers;

// The lookup is dereferenced unchecked, so name must be one the key table knows.
std::uint8_t key_names_test_code(std::string_view name) { return *shortcuts::keys::code_of_name(name); }

TEST(KeyNamesTest, ChordsReadAsTheirModifiersAndOneKeyOfTheTable) {
  // The chord mod+c appears with primary 2 and 0 to show both meanings of mod. The spellings plus,
  // = and equal must all lead to code 15.
  const struct {
    std::string_view chord;
    std::uint8_t primary;
    std::optional<shortcuts::keys::Shortcut> want;
  } cases[] = {
      {" Ctrl + Shift + K ", 2, {{.key = key_names_test_code("k"), .modifiers = mod::Ctrl | mod::Shift}}},
      {"cmd+space", 2, {{.key = 62, .modifiers = mod::Super}}},
      {"mod+c", 2, {{.key = 21, .modifiers = mod::Ctrl}}},
      {"mod+c", 0, {{.key = 21, .modifiers = mod::Super}}},
      {"ctrl+mod+c", 2, {{.key = 21, .modifiers = mod::Ctrl}}},
      {"shift+plus", 2, {{.key = 15, .modifiers = mod::Shift}}},
      {"shift+=", 2, {{.key = 15, .modifiers = mod::Shift}}},
      {"shift+equal", 2, {{.key = 15, .modifiers = mod::Shift}}},
      {"keyq", 2, {{.key = key_names_test_code("q")}}},
      {"digit7", 2, {{.key = 12}}},
      {"arrowleft", 2, {{.key = 80}}},
      {"opt+pgdn", 2, {{.key = 77, .modifiers = mod::Alt}}},
      {"k+ctrl", 2, std::nullopt},
      {"ctrl+a+b", 2, std::nullopt},
      {"ctrl", 2, std::nullopt},
      {"ctrl+ctrl+a", 2, std::nullopt},
      {"ctrl+control+a", 2, std::nullopt},
      {"mod+primary+a", 2, std::nullopt},
      {"hyper+a", 2, std::nullopt},
      {"ctrl++a", 2, std::nullopt},
      {"", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = parse_key(c.chord, c.primary);
    if (c.want) {
      // Stops the test before the result is dereferenced, which is only valid when it holds a
      // shortcut.
      ASSERT_TRUE(got.has_value()) << c.chord;
      EXPECT_EQ(*got, *c.want) << c.chord;
    } else {
      ASSERT_FALSE(got.has_value()) << c.chord;
      ASSERT_TRUE(got.error().is<InvalidAccelerator>()) << c.chord;
      EXPECT_EQ(got.error().message(), "invalid accelerator: " + std::string(c.chord));
    }
  }
}

// Label order is fixed and does not follow the chord: super+alt+shift+ctrl+f12 comes out as Ctrl,
// Alt, Shift, Super, F12.
TEST(KeyNamesTest, AShortcutIsLabelledByItsModifiersThenItsKey) {
  const struct {
    std::string_view chord;
    std::vector<std::string> parts;
  } cases[] = {
      {"ctrl+shift+pagedown", {"Ctrl", "Shift", "Page Down"}},
      {"super+alt+shift+ctrl+f12", {"Ctrl", "Alt", "Shift", "Super", "F12"}},
      {"esc", {"Esc"}},
      {"mod+`", {"Ctrl", "`"}},
      {"alt+up", {"Alt", "\u2191"}},
      {"z", {"Z"}},
  };
  // Every chord here must be readable, since the result is used without a check.
  for (const auto& c : cases) EXPECT_EQ(parse_key(c.chord, 2)->label(), c.parts) << c.chord;
}

}  // namespace
}  // namespace kelp::tooling::key_names
