/*
 * Checks a shortcut from two sides: whether a key event matches it, and how it is written as text.
 * Shortcuts are built straight from key codes and modifier bits, so no chord parsing takes part.
 * Synthesized events go to matches, while the text tests compare three spellings of one shortcut
 * with literal strings. The remaining checks pin the mapping from key code to character, including
 * codes that have none.
 */
#include "kelp/shortcuts/keys/shortcut.h"

#include <gtest/gtest.h>

namespace kelp::shortcuts::keys {
namespace {

// Sets cmd and ctrl together, as for a character typed with Ctrl held; a case that needs one
// without the other must clear it afterwards.
el::KeyEvent command(char32_t ch) { return {.key = el::CommandKey{ch}, .cmd = true, .ctrl = true}; }

TEST(ShortcutMatches, ComparesEveryModifierAndTheKeysCharacter) {
  // Letter codes run in alphabetical order from KeyA, so KeyA + 15 is P and KeyA + 16 below is Q.
  const Shortcut ctrl_shift_p{.key = code::KeyA + 15, .modifiers = Modifiers::Ctrl | Modifiers::Shift};
  const Shortcut comma{.key = code::Comma, .modifiers = 0};
  const Shortcut q{.key = code::KeyA + 16, .modifiers = 0};
  const Shortcut ctrl_1{.key = code::Digit0 + 1, .modifiers = Modifiers::Ctrl};
  const Shortcut ctrl_minus{.key = code::Minus, .modifiers = Modifiers::Ctrl};
  const Shortcut ctrl_quote{.key = code::Quote, .modifiers = Modifiers::Ctrl};
  const Shortcut ctrl_a{.key = code::KeyA, .modifiers = Modifiers::Ctrl};
  const Shortcut enter{.key = 57, .modifiers = 0};
  const Shortcut ctrl_enter{.key = 57, .modifiers = Modifiers::Ctrl};
  // Takes the event by value, so each case edits its own copy.
  auto with = [](el::KeyEvent e, auto change) {
    change(e);
    return e;
  };
  struct Case {
    const char* name;
    Shortcut shortcut;
    el::KeyEvent event;
    bool want;
  };
  // The refusals around ctrl_shift_p each change one thing about the accepted chord: a modifier
  // dropped or added, or the letter. An extra modifier refuses as surely as a missing one, so the
  // comparison is exact and not a subset test.
  const std::vector<Case> cases{
      {"the chord", ctrl_shift_p, with(command(U'p'), [](auto& e) { e.shift = true; }), true},
      {"an upper-case letter", ctrl_shift_p, with(command(U'P'), [](auto& e) { e.shift = true; }), true},
      {"Shift missing", ctrl_shift_p, command(U'p'), false},
      {"Alt extra", ctrl_shift_p, with(command(U'p'), [](auto& e) { e.shift = e.alt = true; }), false},
      {"Super extra", ctrl_shift_p, with(command(U'p'), [](auto& e) { e.shift = e.logo = true; }), false},
      {"command flag without Ctrl", ctrl_shift_p,
       with(command(U'p'), [](auto& e) { e.shift = true, e.ctrl = false; }), false},
      {"another letter", ctrl_shift_p, with(command(U'o'), [](auto& e) { e.shift = true; }), false},
      {"a one-character text", q, {.key = el::TextKey{"q"}}, true},
      {"a one-character text in upper case", q, {.key = el::TextKey{"Q"}}, true},
      {"a longer text", q, {.key = el::TextKey{"qq"}}, false},
      {"a digit's command character", ctrl_1, command(U'1'), true},
      {"a command character beyond ASCII", ctrl_a, command(U'\u00e4'), false},
      // Only letters and digits match key events: punctuation and named keys never do.
      {"a punctuation key's text", comma, {.key = el::TextKey{","}}, false},
      {"Ctrl+Minus", ctrl_minus, command(U'-'), false},
      {"Ctrl+Quote", ctrl_quote, command(U'\''), false},
      {"a named key never matches", enter, {.key = el::NamedKey::Enter}, false},
      {"Ctrl+Enter never matches", ctrl_enter, {.key = el::NamedKey::Enter, .cmd = true, .ctrl = true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shortcut.matches(c.event), c.want) << c.name;
}

// Letters and digits are checked at the far end of their runs, which pins the whole layout: KeyA +
// 25 must still be z and Digit0 + 9 must still be 9.
TEST(ShortcutKeyCharacter, KeysWithoutACharacterAndUnknownCodes) {
  EXPECT_EQ(key_character(code::KeyA + 25), U'z');
  EXPECT_EQ(key_character(code::Digit0 + 9), U'9');
  EXPECT_EQ(key_character(code::Backquote), U'`');
  EXPECT_EQ(key_character(159), std::nullopt);  // F1
  EXPECT_EQ(key_character(200), std::nullopt);  // no such key: none, the program goes on
}

}  // namespace
}  // namespace kelp::shortcuts::keys

namespace kelp::shortcuts::keys {
namespace {

// Joins label parts so that a label can be compared as one string. The separator depends on out
// being non-empty, so {"Ctrl", "K"} gives Ctrl+K with no leading sign.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "+") + p;
  return out;
}

// The three spellings use different key names, so none can be had from another by changing case:
// code 77 is pagedown in fmt, Page Down in the label and Next in the trigger.
TEST(ShortcutText, FormLabelAndTriggerFollowTheKeyTable) {
  struct Case {
    Shortcut shortcut;
    const char* fmt;
    const char* label;
    const char* trigger;
  };
  const std::vector<Case> cases{
      {{.key = 77, .modifiers = Modifiers::Ctrl | Modifiers::Shift}, "ctrl+shift+pagedown", "Ctrl+Shift+Page Down",
       "CTRL+SHIFT+Next"},
      {{.key = 62, .modifiers = Modifiers::Super}, "super+space", "Super+Space", "LOGO+space"},
      {{.key = code::Quote, .modifiers = Modifiers::Alt}, "alt+quote", "Alt+'", "ALT+apostrophe"},
      {{.key = code::Backquote, .modifiers = Modifiers::Ctrl}, "ctrl+backquote", "Ctrl+`", "CTRL+grave"},
      {{.key = 170, .modifiers = 0}, "f12", "F12", "F12"},
      {{.key = code::KeyA + 10, .modifiers = Modifiers::Ctrl | Modifiers::Alt}, "ctrl+alt+k", "Ctrl+Alt+K",
       "CTRL+ALT+k"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shortcut.fmt(), c.fmt);
    // The fmt text doubles as the name of the case when one of these two checks fails.
    EXPECT_EQ(joined(c.shortcut.label()), c.label) << c.fmt;
    EXPECT_EQ(c.shortcut.preferred_trigger(), c.trigger) << c.fmt;
  }
}

// key_label takes a character, while punctuation_character takes a key name and hands back a name
// that is not punctuation unchanged, as with pagedown.
TEST(ShortcutText, KeyLabelsAndPunctuation) {
  EXPECT_EQ(key_label(U'q'), "Q");
  EXPECT_EQ(key_label(U'1'), "1");
  EXPECT_EQ(key_label(U' '), "Space");
  EXPECT_EQ(key_label(U'é'), "é");
  EXPECT_EQ(punctuation_character("minus"), "-");
  EXPECT_EQ(punctuation_character("backquote"), "`");
  EXPECT_EQ(punctuation_character("pagedown"), "pagedown");
  // Code 62 is written space in the table above, yet it has no character: it counts as a named
  // key.
  EXPECT_EQ(key_character(62), std::nullopt);
  EXPECT_EQ(key_character(code::Quote), U'\'');
}

}  // namespace
}  // namespace kelp::shortcuts::keys
