/*
 * Runs tables of keysyms through logical_key, key_location and keysym_text and compares the
 * results with the expected keys, places and strings.
 */
#include "kelp/platform/keys.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace kelp::platform {
namespace {

TEST(LogicalKey, SortsKeysymsIntoNamedKeysCharactersAndTheRest) {
  // Several rows sit where the order of the tests or the end of a range matters: F1 and F24 bound
  // the function keys, space stays named despite its text, and KP_7 comes out as a character
  // although its keysym lies in a range otherwise sorted as Other.
  const struct {
    std::uint32_t keysym;
    LogicalKey key;
  } cases[] = {
      {XKB_KEY_Return, NamedKey::Enter},
      {XKB_KEY_KP_Enter, NamedKey::Enter},
      {XKB_KEY_ISO_Left_Tab, NamedKey::Tab},
      {XKB_KEY_space, NamedKey::Space},
      {XKB_KEY_BackSpace, NamedKey::Backspace},
      {XKB_KEY_Left, NamedKey::ArrowLeft},
      {XKB_KEY_KP_Page_Down, NamedKey::PageDown},
      {XKB_KEY_Print, NamedKey::PrintScreen},
      {XKB_KEY_Menu, NamedKey::ContextMenu},
      {XKB_KEY_F1, NamedKey::F1},
      {XKB_KEY_F24, NamedKey::F24},
      {XKB_KEY_Control_R, NamedKey::Control},
      {XKB_KEY_Caps_Lock, NamedKey::CapsLock},
      {XKB_KEY_XF86AudioPlay, NamedKey::Other},
      {XKB_KEY_a, CharacterKey{"a"}},
      {XKB_KEY_A, CharacterKey{"A"}},
      {XKB_KEY_eacute, CharacterKey{"é"}},
      {XKB_KEY_EuroSign, CharacterKey{"€"}},
      {XKB_KEY_KP_7, CharacterKey{"7"}},
      {XKB_KEY_dead_acute, DeadKey{}},
      {XKB_KEY_NoSymbol, UnidentifiedKey{}},
  };
  for (const auto& c : cases) {
    // The keysym is printed in hexadecimal, the form xkb's headers use, to identify the failing
    // row.
    EXPECT_EQ(logical_key(c.keysym), c.key) << std::hex << c.keysym;
  }
}

TEST(LogicalKey, TellsWhereModifierAndKeypadKeysSit) {
  const struct {
    std::uint32_t keysym;
    KeyLocation location;
  } cases[] = {
      {XKB_KEY_Shift_L, KeyLocation::Left},   {XKB_KEY_Super_R, KeyLocation::Right},
      {XKB_KEY_KP_Enter, KeyLocation::Numpad}, {XKB_KEY_KP_3, KeyLocation::Numpad},
      {XKB_KEY_a, KeyLocation::Standard},      {XKB_KEY_Return, KeyLocation::Standard},
  };
  for (const auto& c : cases) EXPECT_EQ(key_location(c.keysym), c.location) << std::hex << c.keysym;
}

// Return, Escape and Delete convert to the control characters 0x0d, 0x1b and 0x7f, which are
// dropped; Left has no character to begin with.
TEST(LogicalKey, KeysymTextLeavesOutControlCharacters) {
  EXPECT_EQ(keysym_text(XKB_KEY_z), "z");
  EXPECT_EQ(keysym_text(XKB_KEY_Return), "");
  EXPECT_EQ(keysym_text(XKB_KEY_Escape), "");
  EXPECT_EQ(keysym_text(XKB_KEY_Delete), "");
  EXPECT_EQ(keysym_text(XKB_KEY_Left), "");
}

}  // namespace
}  // namespace kelp::platform
