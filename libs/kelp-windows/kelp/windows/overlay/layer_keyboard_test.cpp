// The layer surface's keyboard: the compositor's keymap taken from a shared
// descriptor, and keys turned into the overlay's keyboard events.
#include "kelp/windows/overlay/layer_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

#include "kelp/input/keyboard/repeat_guard.h"
#include "kelp/windows/overlay/physical_key.h"
#include "kelp/windows/overlay/testing/shared_keymap.h"

namespace kelp::windows::overlay {
namespace {

using testing::SharedKeymap;

// F_GETFD fails with -1 once the number no longer names an open descriptor, so this holds only
// while nothing else has been opened under the same number since.
bool closed(int fd) { return fcntl(fd, F_GETFD) == -1; }

// The cases pin the order in which layer_key decides. Named and function keys win first, even with
// Control held (F24) and even when the key also types text (Return with "\r"). With Control held,
// the keysym's character then becomes a lower-case CommandKey and the text is ignored, so
// XKB_KEY_A with "\x01" gives U'a'. Otherwise the text itself becomes the key, unless it is empty
// or a control character.
TEST(LayerKey, KeysymsBecomeNamedKeysCommandsOrText) {
  struct Case {
    const char* name;
    std::uint32_t keysym;
    bool control;
    const char* text;
    std::optional<el::Key> want;
  } cases[] = {
      {"Return", XKB_KEY_Return, false, "\r", el::NamedKey::Enter},
      {"Prior", XKB_KEY_Prior, false, "", el::NamedKey::PageUp},
      {"Sys_Req", XKB_KEY_Sys_Req, false, "", el::NamedKey::PrintScreen},
      {"Break", XKB_KEY_Break, false, "", el::NamedKey::Pause},
      {"ISO_Left_Tab", XKB_KEY_ISO_Left_Tab, false, "", el::NamedKey::Tab},
      {"Menu", XKB_KEY_Menu, false, "", el::NamedKey::ContextMenu},
      {"F13", XKB_KEY_F13, false, "", el::FunctionKey{13}},
      {"F24", XKB_KEY_F24, true, "", el::FunctionKey{24}},
      {"shifted a", XKB_KEY_A, false, "A", el::TextKey{"A"}},
      {"Control+Shift+a", XKB_KEY_A, true, "\x01", el::CommandKey{U'a'}},
      {"Control+e acute", XKB_KEY_eacute, true, "", el::CommandKey{U'\u00e9'}},
      {"KP_Enter types a carriage return", XKB_KEY_KP_Enter, false, "\r", std::nullopt},
      {"a DEL in the text", XKB_KEY_a, false, "\x7f", std::nullopt},
      {"a C1 control", XKB_KEY_a, false, "\xc2\x85", std::nullopt},
      {"no text", XKB_KEY_Shift_L, false, "", std::nullopt},
      {"no character with Control", XKB_KEY_Shift_L, true, "", std::nullopt},
  };
  // KP_Enter is not treated as a named key, so its "\r" falls to the text rule and is dropped as a
  // control character. The bytes "\xc2\x85" are the UTF-8 form of U+0085, which shows that the
  // check works on characters beyond ASCII as well.
  for (const Case& c : cases) EXPECT_EQ(layer_key(c.keysym, c.control, c.text), c.want) << c.name;
}

// A key with a physical code yields one KeyboardInput holding both the key event and the word for
// the runtime. A key without such a code yields a plain KeyDown or KeyUp.
TEST(LayerKeyboard, KeysCarryTheirPhysicalCodeAndTheModifiersHeld) {
  SharedKeymap shared(SharedKeymap::us());
  LayerKeyboard keyboard;
  // The keyboard needs a compiled keymap before masks and key codes mean anything, so a failure
  // here ends the test instead of failing each case below.
  ASSERT_EQ(keyboard.load(XKB_KEYMAP_FORMAT_TEXT_V1, shared.take(), shared.size), LayerKeyboard::Load::Compiled);
  // The compositor's masks: bit 0 Shift, bit 2 Control in the keymap it shared.
  constexpr std::uint32_t kShift = 1u << 0, kControl = 1u << 2;
  const input::Modifiers none{}, shift{.shift = true},
      control_shift{.shift = true, .ctrl = true, .command = true};
  // The same modifiers are expected twice, once as flags of the KeyEvent and once in the KeyWord.
  // Control is expected to set command as well as ctrl, which is why control_shift has both.
  const auto key_a = [](el::Key key, input::Modifiers m, bool pressed) {
    return KeyboardInput{
        .key = el::KeyEvent{.key = std::move(key), .shift = m.shift, .cmd = m.command, .alt = false, .ctrl = m.ctrl, .logo = false},
        .word = input::KeyWord{.modifiers = m, .pressed = pressed, .repeat = false, .code = *physical_key(KEY_A)}};
  };
  // KP_Enter has no key but does have a code, so it still arrives as a KeyboardInput with an empty
  // key. F1 is the reverse: it has a key but no code.
  struct Case {
    const char* name;
    std::uint32_t masks;
    std::uint32_t linux_key;
    bool pressed;
    std::vector<OverlayInputEvent> want;
  } cases[] = {
      {"a", 0, KEY_A, true, {key_a(el::TextKey{"a"}, none, true)}},
      {"Shift+a", kShift, KEY_A, true, {key_a(el::TextKey{"A"}, shift, true)}},
      {"Control+Shift+a", kShift | kControl, KEY_A, true, {key_a(el::CommandKey{U'a'}, control_shift, true)}},
      {"a released", 0, KEY_A, false, {key_a(el::TextKey{"a"}, none, false)}},
      {"KP_Enter: no key, still its code",
       0, KEY_KPENTER, true,
       {KeyboardInput{.key = std::nullopt,
                      .word = input::KeyWord{.modifiers = none, .pressed = true, .repeat = false,
                                             .code = input::key_code::numpad_enter}}}},
      {"F1 has no physical code", 0, KEY_F1, true, {KeyDown{el::KeyEvent{.key = el::FunctionKey{1}}}}},
      {"nor its release", 0, KEY_F1, false, {KeyUp{el::KeyEvent{.key = el::FunctionKey{1}}}}},
  };
  for (const Case& c : cases) {
    // The masks replace the earlier state and do not add to it. That lets the cases share one
    // keyboard: the mask 0 of "a released" clears the Shift and Control (1 | 4 = 5) set by the
    // case before it.
    keyboard.update(c.masks, 0, 0, 0);
    std::vector<OverlayInputEvent> out;
    keyboard.key(c.linux_key, c.pressed, out);
    EXPECT_EQ(out, c.want) << c.name;
  }
}

// Refused and Invalid differ in what is left behind. A refused keymap leaves the earlier one in
// use, while text that was read but does not compile leaves the keyboard without one, so ready()
// turns false.
TEST(LayerKeyboard, OnlyAReadableTextKeymapOfAtMost16MiBReplacesTheKeymap) {
  struct Case {
    const char* name;
    std::uint32_t format;
    std::string text;
    std::optional<std::uint32_t> size;  // none: the text's own
    LayerKeyboard::Load want;
    bool ready_after;
  } cases[] = {
      {"another format", 2, SharedKeymap::us(), std::nullopt, LayerKeyboard::Load::Refused, true},
      {"one byte over 16 MiB", 1, SharedKeymap::us(), kMaxKeymapBytes + 1, LayerKeyboard::Load::Refused, true},
      {"text that does not compile", 1, "xkb_keymap { nonsense", std::nullopt, LayerKeyboard::Load::Invalid, false},
      {"a good keymap", 1, SharedKeymap::us(), std::nullopt, LayerKeyboard::Load::Compiled, true},
  };
  // Every case starts from a fresh keyboard with a good keymap loaded, so ready() afterwards tells
  // whether that first keymap survived the second load.
  for (const Case& c : cases) {
    LayerKeyboard keyboard;
    SharedKeymap first(SharedKeymap::us());
    ASSERT_EQ(keyboard.load(1, first.take(), first.size), LayerKeyboard::Load::Compiled);
    SharedKeymap next(c.text);
    // The number is noted before take() hands the descriptor over, so that it can be checked after
    // load is done with it.
    const int fd = next.fd;
    // The size is only what the sender claims. In the oversize case the text itself is a normal
    // keymap, so it is the claimed kMaxKeymapBytes + 1 that gets it refused.
    EXPECT_EQ(keyboard.load(c.format, next.take(), c.size.value_or(next.size)), c.want) << c.name;
    // load owns the descriptor it is given and closes it whatever the outcome, including when it
    // refuses the format before reading.
    EXPECT_TRUE(closed(fd)) << c.name;
    EXPECT_EQ(keyboard.ready(), c.ready_after) << c.name;
  }
}

TEST(LayerKeyboard, AnUnreadableDescriptorChangesNothing) {
  LayerKeyboard keyboard;
  SharedKeymap first(SharedKeymap::us());
  ASSERT_EQ(keyboard.load(1, first.take(), first.size), LayerKeyboard::Load::Compiled);
  // A descriptor that cannot be mapped (a pipe).
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[1]);
  // The format is right and 100 bytes is far below the limit, so the load gets as far as mapping
  // the descriptor. A pipe cannot be mapped, which gives Unread and keeps the first keymap.
  EXPECT_EQ(keyboard.load(1, base::UniqueFd(ends[0]), 100), LayerKeyboard::Load::Unread);
  EXPECT_TRUE(keyboard.ready());
}

TEST(PhysicalKey, LinuxKeyCodesMapToTheCodesTheRuntimeComparesAgainst) {
  struct Case {
    std::uint32_t linux_key;
    std::optional<std::uint8_t> want;
  } cases[] = {
      {KEY_ENTER, input::key_code::enter}, {KEY_SPACE, input::key_code::space},
      {KEY_KPENTER, input::key_code::numpad_enter}, {KEY_ESC, input::key_code::escape},
      {KEY_LEFTSHIFT, 60}, {KEY_RIGHTMETA, 59}, {KEY_A, 19}, {KEY_Z, 44}, {KEY_0, 5},
      {KEY_F1, std::nullopt}, {KEY_MAX, std::nullopt},
  };
  // The cases have no names, so a failure prints the Linux key code. A key the table does not
  // know, up to KEY_MAX, must give nullopt and not some default code.
  for (const Case& c : cases) EXPECT_EQ(physical_key(c.linux_key), c.want) << c.linux_key;
  // Both keys must have a code here, since the optional is dereferenced without a check.
  EXPECT_TRUE(input::is_modifier_code(*physical_key(KEY_RIGHTALT)));
  EXPECT_FALSE(input::is_modifier_code(*physical_key(KEY_B)));
}

}  // namespace
}  // namespace kelp::windows::overlay
