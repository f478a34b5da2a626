/*
 * Sorts xkb keysyms into a key's meaning, its place on the keyboard and the text it types, each
 * computed from the keysym alone. logical_key goes from the specific to the general: function
 * keys, the name table, dead keys, text, and last the ranges of keys without text. That order
 * carries meaning, since one keysym can satisfy several tests: space has text, yet has to come out
 * as a named key.
 */
#include "kelp/platform/keys.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace kelp::platform {
namespace {

// Several keysyms share one name: keypad and left or right variants fold together, and
// key_location recovers the difference. Meta counts as Alt and Hyper as Super.
constexpr std::pair<std::uint32_t, NamedKey> kNamed[] = {
    {XKB_KEY_Return, NamedKey::Enter},         {XKB_KEY_KP_Enter, NamedKey::Enter},
    {XKB_KEY_ISO_Enter, NamedKey::Enter},      {XKB_KEY_Tab, NamedKey::Tab},
    {XKB_KEY_ISO_Left_Tab, NamedKey::Tab},     {XKB_KEY_KP_Tab, NamedKey::Tab},
    {XKB_KEY_space, NamedKey::Space},          {XKB_KEY_KP_Space, NamedKey::Space},
    {XKB_KEY_BackSpace, NamedKey::Backspace},  {XKB_KEY_Delete, NamedKey::Delete},
    {XKB_KEY_KP_Delete, NamedKey::Delete},     {XKB_KEY_Insert, NamedKey::Insert},
    {XKB_KEY_KP_Insert, NamedKey::Insert},     {XKB_KEY_Escape, NamedKey::Escape},
    {XKB_KEY_Home, NamedKey::Home},            {XKB_KEY_KP_Home, NamedKey::Home},
    {XKB_KEY_End, NamedKey::End},              {XKB_KEY_KP_End, NamedKey::End},
    {XKB_KEY_Page_Up, NamedKey::PageUp},       {XKB_KEY_KP_Page_Up, NamedKey::PageUp},
    {XKB_KEY_Page_Down, NamedKey::PageDown},   {XKB_KEY_KP_Page_Down, NamedKey::PageDown},
    {XKB_KEY_Left, NamedKey::ArrowLeft},       {XKB_KEY_KP_Left, NamedKey::ArrowLeft},
    {XKB_KEY_Right, NamedKey::ArrowRight},     {XKB_KEY_KP_Right, NamedKey::ArrowRight},
    {XKB_KEY_Up, NamedKey::ArrowUp},           {XKB_KEY_KP_Up, NamedKey::ArrowUp},
    {XKB_KEY_Down, NamedKey::ArrowDown},       {XKB_KEY_KP_Down, NamedKey::ArrowDown},
    {XKB_KEY_Print, NamedKey::PrintScreen},    {XKB_KEY_Scroll_Lock, NamedKey::ScrollLock},
    {XKB_KEY_Pause, NamedKey::Pause},          {XKB_KEY_Menu, NamedKey::ContextMenu},
    {XKB_KEY_Shift_L, NamedKey::Shift},        {XKB_KEY_Shift_R, NamedKey::Shift},
    {XKB_KEY_Control_L, NamedKey::Control},    {XKB_KEY_Control_R, NamedKey::Control},
    {XKB_KEY_Alt_L, NamedKey::Alt},            {XKB_KEY_Alt_R, NamedKey::Alt},
    {XKB_KEY_Meta_L, NamedKey::Alt},           {XKB_KEY_Meta_R, NamedKey::Alt},
    {XKB_KEY_Super_L, NamedKey::Super},        {XKB_KEY_Super_R, NamedKey::Super},
    {XKB_KEY_Hyper_L, NamedKey::Super},        {XKB_KEY_Hyper_R, NamedKey::Super},
    {XKB_KEY_Caps_Lock, NamedKey::CapsLock},   {XKB_KEY_Num_Lock, NamedKey::NumLock},
    {XKB_KEY_ISO_Level3_Shift, NamedKey::AltGraph}, {XKB_KEY_Mode_switch, NamedKey::AltGraph},
};

bool is_dead(std::uint32_t keysym) { return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek; }

// Keysyms in the function, keypad-function and vendor ranges that have no text.
bool is_other_named(std::uint32_t keysym) {
  return (keysym >= 0xfd00 && keysym <= 0xffff) || (keysym >= 0x1008ff00 && keysym <= 0x1008ffff);
}

}  // namespace

std::string keysym_text(std::uint32_t keysym) {
  const std::uint32_t cp = xkb_keysym_to_utf32(keysym);
  // xkb_keysym_to_utf32 returns 0 for a keysym without a character, which the first test catches
  // along with the control characters; Return, for one, converts to 0x0d.
  if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return {};
  char buffer[8] = {};
  const int n = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
  // The returned length includes the terminating NUL, so "é" gives 3 for two bytes of text. Zero
  // (no text) and negative (buffer too small) results end here as well.
  if (n <= 1) return {};
  return std::string(buffer, static_cast<std::size_t>(n - 1));
}

LogicalKey logical_key(std::uint32_t keysym) {
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) {
    // Relies on F1 to F24 being consecutive both in xkb and in NamedKey: F5 is F1 + 4 in each.
    return static_cast<NamedKey>(static_cast<std::uint32_t>(NamedKey::F1) + (keysym - XKB_KEY_F1));
  }
  for (const auto& [sym, key] : kNamed) {
    if (sym == keysym) return key;
  }
  if (is_dead(keysym)) return DeadKey{};
  if (std::string text = keysym_text(keysym); !text.empty()) return CharacterKey{std::move(text)};
  if (keysym == XKB_KEY_NoSymbol) return UnidentifiedKey{};
  // Has to follow the text test, because the range also takes in the keypad digits: KP_7 is 0xffb7
  // and would become Other instead of "7".
  if (is_other_named(keysym)) return NamedKey::Other;
  return UnidentifiedKey{};
}

KeyLocation key_location(std::uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Shift_L: case XKB_KEY_Control_L: case XKB_KEY_Alt_L: case XKB_KEY_Meta_L:
    case XKB_KEY_Super_L: case XKB_KEY_Hyper_L:
      return KeyLocation::Left;
    case XKB_KEY_Shift_R: case XKB_KEY_Control_R: case XKB_KEY_Alt_R: case XKB_KEY_Meta_R:
    case XKB_KEY_Super_R: case XKB_KEY_Hyper_R:
      return KeyLocation::Right;
    default:
      break;
  }
  // This block includes KP_Enter, so keypad Enter is told from Return by its location, though
  // logical_key names both Enter.
  if (keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_9) return KeyLocation::Numpad;
  return KeyLocation::Standard;
}

}  // namespace kelp::platform
