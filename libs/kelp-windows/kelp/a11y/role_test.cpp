/*
 * Checks the choice of a role from text and facts, the printed role names, and how pieces of text
 * are gathered into an accessible name. The first two tests run tables of cases; the third builds
 * strings right at the name limit.
 */
#include "kelp/a11y/role.h"

#include <gtest/gtest.h>

#include "kelp/a11y/node.h"

namespace kelp::a11y::node {
namespace {

TEST(AccessibilityRole, FromRoleTextAndFacts) {
  struct Case {
    const char* text;
    Facts facts;
    std::optional<Role> want;
  };
  // Several rows differ in a single fact or only in the text, which pins the order of the rules:
  // the same pressable, modal, default-button facts give a dialog for "group" and a button for an
  // unknown text.
  const Case cases[] = {
      {"group", {.pressable = true}, Role::button},
      {"group", {.pressable = true, .default_button = true}, Role::default_button},
      {"group", {.pressable = true, .modal = true, .default_button = true}, Role::dialog},
      {"no-such-role", {.pressable = true, .modal = true, .default_button = true}, Role::button},
      {"group", {}, std::nullopt},
      {"group", {.keyed = true}, Role::group},
      {"group", {.has_image = true}, std::nullopt},
      {"group", {.labelled = true, .has_image = true}, Role::image},
      {"icon", {}, std::nullopt},
      {"icon", {.keyed = true}, Role::image},
      {"searchbox", {.text_field = true}, Role::search_input},
      {"textbox", {.text_field = true}, Role::text_input},
      {"searchbox", {.text_field = true, .secure = true}, Role::password_input},
      {"textbox", {.text_field = true, .multi_line = true}, Role::multiline_text_input},
      {"textbox", {}, std::nullopt},
      {"separator", {}, std::nullopt},
      {"separator", {.pressable = true}, Role::splitter},
      {"text", {}, Role::label},
      {"heading", {}, Role::heading},
      {"progressbar", {}, Role::progress_indicator},
      {"presentation", {.pressable = true}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The text is printed on failure because the rows have no other label.
    EXPECT_EQ(role_from_name(c.text, c.facts), c.want) << c.text;
  }
}

TEST(AccessibilityRole, PrintedNames) {
  const std::pair<Role, const char*> cases[] = {
      {Role::progress_indicator, "progress-indicator"},
      {Role::button, "button"},
      {Role::menu_item_check_box, "menu-item-check-box"},
      {Role::switch_, "switch"},
      {Role::text_run, "text-run"},
  };
  for (const auto& [role, want] : cases) EXPECT_EQ(role_name(role), want);
}

TEST(AccessibilityName, PiecesAreTrimmedJoinedAndCutAtTheLimit) {
  std::string name;
  append_name_text(name, "  Alpha ");
  // A piece of blanks adds nothing, not even a separator, so the result has one space between the
  // words.
  append_name_text(name, "   ");
  append_name_text(name, "Beta");
  EXPECT_EQ(name, "Alpha Beta");

  // A two-byte character straddling the limit is left out whole.
  std::string long_name(kNameLimit - 2, 'a');
  // The separator brings the length to kNameLimit - 1, which leaves one byte for a two-byte
  // character; the space stays and the character does not.
  append_name_text(long_name, "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(long_name, std::string(kNameLimit - 2, 'a') + " ");
  std::string filled(kNameLimit - 3, 'a');
  // One byte shorter at the start: separator and first character fill the limit exactly, and the
  // second character is dropped.
  append_name_text(filled, "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(filled, std::string(kNameLimit - 3, 'a') + " \xC3\xA9");
  EXPECT_EQ(filled.size(), kNameLimit);
}

}  // namespace
}  // namespace kelp::a11y::node
