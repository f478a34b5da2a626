/*
 * Translates a Linux input event code into the one-byte key number that the runtime compares with
 * its own constants. A constant table pairs the two numberings, and a binary search over it
 * answers each lookup without allocating or keeping state. The numbers come purely from the order
 * of an enumeration, so compile-time checks pin that order at several points and also prove the
 * table sorted. A key without an entry yields no value rather than a substitute.
 */
#include "kelp/windows/overlay/physical_key.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <utility>

#include "kelp/input/keyboard/repeat_guard.h"

namespace kelp::windows::overlay {
namespace {

// In code order: writing-system keys, then functional keys, the control pad,
// the arrows, the numeric keypad and the function section.
enum class Code : std::uint8_t {
  // Values are implicit and start at 0, so Backquote is 0 and Digit0 is 5. Inserting, removing or
  // moving a name renumbers what follows it, and with it what physical_key returns.
  Backquote, Backslash, BracketLeft, BracketRight, Comma,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Equal, IntlBackslash, IntlRo, IntlYen,
  // The letters run without a gap from KeyA at 19 to KeyZ at 44.
  KeyA, KeyB, KeyC, KeyD, KeyE, KeyF, KeyG, KeyH, KeyI, KeyJ, KeyK, KeyL, KeyM,
  KeyN, KeyO, KeyP, KeyQ, KeyR, KeyS, KeyT, KeyU, KeyV, KeyW, KeyX, KeyY, KeyZ,
  Minus, Period, Quote, Semicolon, Slash,
  AltLeft, AltRight, Backspace, CapsLock, ContextMenu, ControlLeft, ControlRight, Enter,
  SuperLeft, SuperRight, ShiftLeft, ShiftRight, Space, Tab,
  // Lang3 to Lang5 have no table entry, like several keypad names and FnLock below; they still
  // hold their places so that later names keep their numbers.
  Convert, KanaMode, Lang1, Lang2, Lang3, Lang4, Lang5, NonConvert,
  Delete, End, Help, Home, Insert, PageDown, PageUp,
  ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
  NumLock, Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  NumpadAdd, NumpadBackspace, NumpadClear, NumpadClearEntry, NumpadComma, NumpadDecimal, NumpadDivide,
  NumpadEnter, NumpadEqual, NumpadHash, NumpadMemoryAdd, NumpadMemoryClear, NumpadMemoryRecall,
  NumpadMemoryStore, NumpadMemorySubtract, NumpadMultiply, NumpadParenLeft, NumpadParenRight, NumpadStar,
  NumpadSubtract,
  Escape, Fn, FnLock, PrintScreen, ScrollLock, Pause,
};

using Entry = std::pair<std::uint16_t, Code>;

// Sorted by the Linux key code.
constexpr std::array kTable = std::to_array<Entry>({
    {KEY_ESC, Code::Escape},
    {KEY_1, Code::Digit1}, {KEY_2, Code::Digit2}, {KEY_3, Code::Digit3}, {KEY_4, Code::Digit4},
    {KEY_5, Code::Digit5}, {KEY_6, Code::Digit6}, {KEY_7, Code::Digit7}, {KEY_8, Code::Digit8},
    {KEY_9, Code::Digit9}, {KEY_0, Code::Digit0},
    {KEY_MINUS, Code::Minus}, {KEY_EQUAL, Code::Equal}, {KEY_BACKSPACE, Code::Backspace}, {KEY_TAB, Code::Tab},
    {KEY_Q, Code::KeyQ}, {KEY_W, Code::KeyW}, {KEY_E, Code::KeyE}, {KEY_R, Code::KeyR}, {KEY_T, Code::KeyT},
    {KEY_Y, Code::KeyY}, {KEY_U, Code::KeyU}, {KEY_I, Code::KeyI}, {KEY_O, Code::KeyO}, {KEY_P, Code::KeyP},
    {KEY_LEFTBRACE, Code::BracketLeft}, {KEY_RIGHTBRACE, Code::BracketRight}, {KEY_ENTER, Code::Enter},
    {KEY_LEFTCTRL, Code::ControlLeft},
    {KEY_A, Code::KeyA}, {KEY_S, Code::KeyS}, {KEY_D, Code::KeyD}, {KEY_F, Code::KeyF}, {KEY_G, Code::KeyG},
    {KEY_H, Code::KeyH}, {KEY_J, Code::KeyJ}, {KEY_K, Code::KeyK}, {KEY_L, Code::KeyL},
    {KEY_SEMICOLON, Code::Semicolon}, {KEY_APOSTROPHE, Code::Quote}, {KEY_GRAVE, Code::Backquote},
    {KEY_LEFTSHIFT, Code::ShiftLeft}, {KEY_BACKSLASH, Code::Backslash},
    {KEY_Z, Code::KeyZ}, {KEY_X, Code::KeyX}, {KEY_C, Code::KeyC}, {KEY_V, Code::KeyV}, {KEY_B, Code::KeyB},
    {KEY_N, Code::KeyN}, {KEY_M, Code::KeyM},
    {KEY_COMMA, Code::Comma}, {KEY_DOT, Code::Period}, {KEY_SLASH, Code::Slash}, {KEY_RIGHTSHIFT, Code::ShiftRight},
    {KEY_KPASTERISK, Code::NumpadMultiply}, {KEY_LEFTALT, Code::AltLeft}, {KEY_SPACE, Code::Space},
    {KEY_CAPSLOCK, Code::CapsLock},
    {KEY_NUMLOCK, Code::NumLock}, {KEY_SCROLLLOCK, Code::ScrollLock},
    {KEY_KP7, Code::Numpad7}, {KEY_KP8, Code::Numpad8}, {KEY_KP9, Code::Numpad9}, {KEY_KPMINUS, Code::NumpadSubtract},
    {KEY_KP4, Code::Numpad4}, {KEY_KP5, Code::Numpad5}, {KEY_KP6, Code::Numpad6}, {KEY_KPPLUS, Code::NumpadAdd},
    {KEY_KP1, Code::Numpad1}, {KEY_KP2, Code::Numpad2}, {KEY_KP3, Code::Numpad3}, {KEY_KP0, Code::Numpad0},
    {KEY_KPDOT, Code::NumpadDecimal},
    {KEY_102ND, Code::IntlBackslash}, {KEY_RO, Code::IntlRo},
    {KEY_HENKAN, Code::Convert}, {KEY_KATAKANAHIRAGANA, Code::KanaMode}, {KEY_MUHENKAN, Code::NonConvert},
    {KEY_KPENTER, Code::NumpadEnter}, {KEY_RIGHTCTRL, Code::ControlRight}, {KEY_KPSLASH, Code::NumpadDivide},
    {KEY_SYSRQ, Code::PrintScreen}, {KEY_RIGHTALT, Code::AltRight},
    {KEY_HOME, Code::Home}, {KEY_UP, Code::ArrowUp}, {KEY_PAGEUP, Code::PageUp}, {KEY_LEFT, Code::ArrowLeft},
    {KEY_RIGHT, Code::ArrowRight}, {KEY_END, Code::End}, {KEY_DOWN, Code::ArrowDown},
    {KEY_PAGEDOWN, Code::PageDown}, {KEY_INSERT, Code::Insert}, {KEY_DELETE, Code::Delete},
    {KEY_KPEQUAL, Code::NumpadEqual}, {KEY_PAUSE, Code::Pause}, {KEY_KPCOMMA, Code::NumpadComma},
    {KEY_HANGEUL, Code::Lang1}, {KEY_HANJA, Code::Lang2}, {KEY_YEN, Code::IntlYen},
    {KEY_LEFTMETA, Code::SuperLeft}, {KEY_RIGHTMETA, Code::SuperRight}, {KEY_COMPOSE, Code::ContextMenu},
    {KEY_HELP, Code::Help}, {KEY_KPLEFTPAREN, Code::NumpadParenLeft}, {KEY_KPRIGHTPAREN, Code::NumpadParenRight},
    {KEY_FN, Code::Fn},
});

// The binary search relies on ascending key codes, so a new entry belongs at its numeric place,
// wherever its key sits on the keyboard.
static_assert(std::ranges::is_sorted(kTable, {}, &Entry::first));
// The codes the runtime compares against.
static_assert(static_cast<std::uint8_t>(Code::Enter) == input::key_code::enter);
// Space counts to 62 here; a name added or dropped earlier in the list would break this equality.
static_assert(static_cast<std::uint8_t>(Code::Space) == input::key_code::space);
static_assert(static_cast<std::uint8_t>(Code::NumpadEnter) == input::key_code::numpad_enter);
static_assert(static_cast<std::uint8_t>(Code::Escape) == input::key_code::escape);
// Pins two positions by number. A name added before ShiftRight shifts both, one added between
// ShiftRight and Fn only the second.
static_assert(static_cast<std::uint8_t>(Code::Fn) == 115 && static_cast<std::uint8_t>(Code::ShiftRight) == 61);

}  // namespace

// Expects the kernel's code, without the offset of 8 that X keycodes carry: 30 is KEY_A and gives
// 19, whereas 38, the X keycode of that key, would be read as KEY_L and give 30.
std::optional<std::uint8_t> physical_key(std::uint32_t linux_key) {
  // Finds the first entry not below the key, comparing at full 32-bit width, so a large value is
  // not cut down to a listed one.
  const auto found = std::ranges::lower_bound(kTable, linux_key, {}, &Entry::first);
  // Past the last entry there is nothing to read, hence the end test first. A gap lands on the
  // next entry: KEY_F1 (59) stops at KEY_NUMLOCK (69), differs, and gives nullopt.
  if (found == kTable.end() || found->first != linux_key) return std::nullopt;
  // Zero is a real result, for KEY_GRAVE, so callers must test whether the optional holds a value,
  // not whether the number is nonzero.
  return static_cast<std::uint8_t>(found->second);
}

}  // namespace kelp::windows::overlay
