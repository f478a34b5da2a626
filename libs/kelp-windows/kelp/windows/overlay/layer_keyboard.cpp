/*
 * Compiles a compositor's keymap, tracks its modifier and layout state, and turns Linux key codes
 * into overlay events. load must succeed before update or key has an effect, and update must run
 * before the keys it applies to, because key reads modifiers, keysym and text from the shared xkb
 * state. layer_key picks the logical key, while physical_key decides whether the event carries a
 * key word.
 */
#include "kelp/windows/overlay/layer_keyboard.h"

#include <sys/mman.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf8.h"
#include "kelp/windows/overlay/physical_key.h"

namespace kelp::windows::overlay {
namespace {

constexpr std::uint32_t kXkbOffset = 8;  // xkb key codes are Linux key codes plus 8

std::optional<el::Key> named(std::uint32_t keysym) {
  using N = el::NamedKey;
  // Shift+Tab usually arrives as ISO_Left_Tab, so both keysyms map to Tab.
  static constexpr std::array<std::pair<std::uint32_t, N>, 21> kNamed{{
      {XKB_KEY_Return, N::Enter},      {XKB_KEY_BackSpace, N::Backspace}, {XKB_KEY_Delete, N::Delete},
      {XKB_KEY_Left, N::Left},         {XKB_KEY_Right, N::Right},         {XKB_KEY_Up, N::Up},
      {XKB_KEY_Down, N::Down},         {XKB_KEY_Home, N::Home},           {XKB_KEY_End, N::End},
      {XKB_KEY_Prior, N::PageUp},      {XKB_KEY_Next, N::PageDown},       {XKB_KEY_Insert, N::Insert},
      {XKB_KEY_Sys_Req, N::PrintScreen}, {XKB_KEY_Print, N::PrintScreen}, {XKB_KEY_Scroll_Lock, N::ScrollLock},
      {XKB_KEY_Pause, N::Pause},       {XKB_KEY_Break, N::Pause},         {XKB_KEY_Escape, N::Escape},
      {XKB_KEY_Tab, N::Tab},           {XKB_KEY_ISO_Left_Tab, N::Tab},    {XKB_KEY_Menu, N::ContextMenu},
  }};
  for (const auto& [sym, key] : kNamed) {
    if (sym == keysym) return key;
  }
  // The F keysyms are contiguous, so the offset gives the number: XKB_KEY_F5 - XKB_KEY_F1 + 1 is
  // 5.
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) {
    return el::FunctionKey{static_cast<std::uint8_t>(keysym - XKB_KEY_F1 + 1)};
  }
  return std::nullopt;
}

bool control_char(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

bool has_control_char(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(text.substr(at));
    // Text that does not decode is rejected like a control character.
    if (!c) return true;
    if (control_char(c->value)) return true;
    at += c->size;
  }
  return false;
}

}  // namespace

std::optional<el::Key> layer_key(std::uint32_t keysym, bool control, std::string_view text) {
  if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
  // Named keys go first because Return, Tab and Escape produce control characters as text, which
  // the last check would drop.
  if (std::optional<el::Key> key = named(keysym)) return key;
  // xkbcommon turns text typed with Control into control characters, Ctrl+C into U+0003, so the
  // chord is taken from the keysym instead.
  if (control) {
    const std::uint32_t c = xkb_keysym_to_utf32(keysym);
    if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return std::nullopt;
    // Ctrl+Shift+C and Ctrl+C both give 'c'; the event's shift flag keeps them apart.
    return el::CommandKey{c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c};
  }
  if (text.empty() || has_control_char(text)) return std::nullopt;
  return el::TextKey{std::string(text)};
}

LayerKeyboard::Load LayerKeyboard::load(std::uint32_t format, base::UniqueFd fd, std::uint32_t size) {
  // Zero is refused too, as mmap fails on an empty length.
  if (format != XKB_KEYMAP_FORMAT_TEXT_V1 || size > kMaxKeymapBytes || size == 0) return Load::Refused;
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  // The mapping outlives its descriptor, so closing here is fine on success and failure alike.
  fd.reset();
  if (mapped == MAP_FAILED) return Load::Unread;
  const std::string_view text(static_cast<const char*>(mapped), size);
  // The text ends with a NUL the compositor counts in the size.
  const std::string_view keymap_text = text.substr(0, std::min(text.find('\0'), text.size()));
  // The context may go out of scope after loading, since the keymap holds its own reference to it.
  platform::XkbContext context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  platform::XkbKeymap keymap;
  if (context) {
    keymap.reset(xkb_keymap_new_from_buffer(context.get(), keymap_text.data(), keymap_text.size(),
                                            XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  // Only after compiling, because keymap_text points into the mapping.
  munmap(mapped, size);
  // From here the old keymap is gone even if the new one failed, and ready() then answers false. A
  // new state starts with no modifiers and the first layout until update is called.
  state_.reset();
  keymap_ = std::move(keymap);
  if (keymap_) state_.reset(xkb_state_new(keymap_.get()));
  return state_ ? Load::Compiled : Load::Invalid;
}

void LayerKeyboard::update(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                           std::uint32_t group) {
  // The group is passed as the locked layout, with the depressed and latched layouts left at 0.
  if (state_) xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
}

input::Modifiers LayerKeyboard::modifiers() const {
  if (!state_) return {};
  const auto active = [&](const char* name) {
    // The call returns -1 for a modifier the keymap lacks, which counts as not held.
    return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  const bool control = active(XKB_MOD_NAME_CTRL);
  return {.shift = active(XKB_MOD_NAME_SHIFT),
          .ctrl = control,
          .alt = active(XKB_MOD_NAME_ALT),
          .command = control,
          .super = active(XKB_MOD_NAME_LOGO)};
}

void LayerKeyboard::key(std::uint32_t linux_key, bool pressed, std::vector<OverlayInputEvent>& out) const {
  if (!state_) return;
  const input::Modifiers held = modifiers();
  const xkb_keycode_t code = linux_key + kXkbOffset;
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_.get(), code);
  std::array<char, 64> buffer{};
  const int n = xkb_state_key_get_utf8(state_.get(), code, buffer.data(), buffer.size());
  // n is the length the full text needs and can exceed the buffer, so the view stops at 63 bytes,
  // before the terminating NUL.
  const std::string_view text(buffer.data(), n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), buffer.size() - 1) : 0);
  std::optional<el::KeyEvent> event;
  if (std::optional<el::Key> key = layer_key(keysym, held.ctrl, text)) {
    event = el::KeyEvent{
        .key = std::move(*key), .shift = held.shift, .cmd = held.command, .alt = held.alt, .ctrl = held.ctrl, .logo = held.super};
  }
  // A key with a physical code is reported even when it has no logical key; event is then empty.
  if (const std::optional<std::uint8_t> physical = physical_key(linux_key)) {
    out.push_back(KeyboardInput{
        .key = std::move(event),
        .word = input::KeyWord{.modifiers = modifiers(), .pressed = pressed, .repeat = false, .code = *physical}});
    return;
  }
  // With neither a physical code nor a logical key there is nothing to report.
  if (!event) return;
  if (pressed) {
    out.push_back(KeyDown{std::move(*event)});
  } else {
    out.push_back(KeyUp{std::move(*event)});
  }
}

}  // namespace kelp::windows::overlay
