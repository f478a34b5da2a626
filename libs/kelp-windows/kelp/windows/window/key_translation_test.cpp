/*
 * Runs hand-built platform key events through translate_key and compares the kelp key that comes
 * out, then checks how with_modifiers spreads the modifier flags. Small builders fill in only the
 * event parts a row depends on: the logical key, the unmodified text, the physical key, or side
 * and state. The held modifiers travel separately from the event, as they do in the translation
 * functions, so a row can pair any key with any flags. No window or X server is needed.
 */
#include "kelp/windows/window/key_translation.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>

namespace kelp::windows {
namespace {

using platform::CharacterKey;
using platform::Modifier;
using platform::NamedKey;

platform::Modifiers mods(std::uint8_t bits) { return {.bits = bits}; }
constexpr std::uint8_t kCtrl = static_cast<std::uint8_t>(Modifier::Control);
constexpr std::uint8_t kShift = static_cast<std::uint8_t>(Modifier::Shift);

// Sets no key code, so rows built with this exercise the logical key and text alone; a Control
// chord on a non-Latin letter then keeps the layout's character.
platform::KeyEvent key(platform::LogicalKey logical, std::string unmodified = "") {
  return {.logical = std::move(logical), .unmodified_text = std::move(unmodified)};
}

// The same on a physical key, given by its Linux key code.
platform::KeyEvent key_on(std::uint32_t linux_key, platform::LogicalKey logical, std::string unmodified = "") {
  platform::KeyEvent e = key(std::move(logical), std::move(unmodified));
  // Undoes the subtraction in physical_code: KEY_C is 46 in the Linux header, travels as 54, and
  // is looked up as 46 again.
  e.keycode = linux_key + 8;
  return e;
}

// Carries no text, because a modifier's translation reads only the logical key, the side and
// whether it was pressed.
platform::KeyEvent modifier_key(NamedKey which, platform::KeyLocation side, platform::KeyState state) {
  return {.logical = which, .state = state, .location = side};
}

// The `modifiers` column holds the flags passed beside the event. Named and modifier keys ignore
// it, which is why Escape with Control stays Escape and a released right Control still gives its
// own change event.
TEST(KeyTranslation, PlatformKeysBecomeKelpKeys) {
  struct Case {
    const char* name;
    platform::KeyEvent event;
    std::uint8_t modifiers;
    std::optional<el::Key> expected;
  };
  // The chord rows turn on the first character's value. "V" is lower-cased to v and, being ASCII,
  // returned at once, as is "x" even on the C key. The Cyrillic "С" is above 127, so the physical
  // key decides and gives c; where that lookup finds nothing, the layout's letter stays. In the
  // unidentified rows "\x7f" is 127, which the printable check refuses.
  const Case cases[] = {
      {"named key", key(NamedKey::ArrowLeft), 0, el::NamedKey::Left},
      {"escape", key(NamedKey::Escape), kCtrl, el::NamedKey::Escape},
      {"function key", key(NamedKey::F24), 0, el::FunctionKey{24}},
      {"space types a space", key(NamedKey::Space), 0, el::TextKey{" "}},
      {"left shift pressed", modifier_key(NamedKey::Shift, platform::KeyLocation::Left, platform::KeyState::Pressed),
       0, el::ModifierChange{.modifier = el::ModifierKey::ShiftLeft, .pressed = true}},
      {"right control released",
       modifier_key(NamedKey::Control, platform::KeyLocation::Right, platform::KeyState::Released), kCtrl,
       el::ModifierChange{.modifier = el::ModifierKey::ControlRight, .pressed = false}},
      {"alt", modifier_key(NamedKey::Alt, platform::KeyLocation::Left, platform::KeyState::Pressed), 0,
       el::ModifierChange{.modifier = el::ModifierKey::AltLeft, .pressed = true}},
      {"the logo key on the right",
       modifier_key(NamedKey::Super, platform::KeyLocation::Right, platform::KeyState::Released), 0,
       el::ModifierChange{.modifier = el::ModifierKey::SuperRight, .pressed = false}},
      {"lock keys are not keys", key(NamedKey::CapsLock), 0, std::nullopt},
      {"AltGr is not a key", key(NamedKey::AltGraph), 0, std::nullopt},
      {"media keys are not keys", key(NamedKey::Other), 0, std::nullopt},
      {"a character types its text", key(CharacterKey{"é"}), kShift, el::TextKey{"é"}},
      {"control makes a chord of the first character", key(CharacterKey{"V"}), kCtrl | kShift, el::CommandKey{U'v'}},
      {"a chord keeps other letters", key(CharacterKey{"ж"}), kCtrl, el::CommandKey{U'ж'}},
      // A Russian layout: the chord names the physical key's character.
      {"Ctrl+С on the C key is Ctrl+C", key_on(KEY_C, CharacterKey{"С"}), kCtrl, el::CommandKey{U'c'}},
      {"Ctrl+ж on the semicolon key", key_on(KEY_SEMICOLON, CharacterKey{"ж"}), kCtrl, el::CommandKey{U';'}},
      {"a Latin chord stays", key_on(KEY_C, CharacterKey{"x"}), kCtrl, el::CommandKey{U'x'}},
      {"the key left of Z is outside the key table: the layout's character stays",
       key_on(KEY_102ND, CharacterKey{"ё"}), kCtrl, el::CommandKey{U'ё'}},
      {"a key of the table without a character keeps it", key_on(KEY_SPACE, CharacterKey{"ё"}), kCtrl,
       el::CommandKey{U'ё'}},
      {"unidentified on the Q key", key_on(KEY_Q, platform::UnidentifiedKey{}, "й"), kCtrl, el::CommandKey{U'q'}},
      {"unidentified without control", key(platform::UnidentifiedKey{}, "q"), 0, std::nullopt},
      {"unidentified with control uses the bare key", key(platform::UnidentifiedKey{}, "Q"), kCtrl,
       el::CommandKey{U'q'}},
      {"unidentified control character", key(platform::UnidentifiedKey{}, "\x7f"), kCtrl, std::nullopt},
      {"dead keys", key(platform::DeadKey{}), 0, std::nullopt},
  };
  // A non-fatal check, so one wrong row does not hide the rest; the row's name is printed with the
  // failure.
  for (const Case& c : cases) EXPECT_EQ(translate_key(c.event, mods(c.modifiers)), c.expected) << c.name;
}

TEST(KeyTranslation, CommandFollowsControl) {
  // Control must set both `ctrl` and `cmd`, while Super sets only `logo`. The two flags left out
  // are checked as well, to catch a field filled from the wrong modifier.
  const el::KeyEvent e = with_modifiers(el::NamedKey::Tab, mods(kCtrl | static_cast<std::uint8_t>(Modifier::Super)));
  EXPECT_TRUE(e.ctrl);
  EXPECT_TRUE(e.cmd);
  EXPECT_TRUE(e.logo);
  EXPECT_FALSE(e.shift);
  EXPECT_FALSE(e.alt);
}

}  // namespace
}  // namespace kelp::windows
