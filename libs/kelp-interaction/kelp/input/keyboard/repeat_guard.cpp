#include "kelp/input/keyboard/repeat_guard.h"

#include <algorithm>
#include <array>

#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

constexpr std::array<std::uint8_t, 10> kModifierCodes{50, 51, 53, 55, 56, 58, 59, 60, 61, 115};

bool activation_code(std::optional<std::uint8_t> code) {
  return code == key_code::enter || code == key_code::space || code == key_code::numpad_enter ||
         code == key_code::escape;
}

bool activation_key(const el::Key& k) {
  if (const auto* named = std::get_if<el::NamedKey>(&k)) return *named == el::NamedKey::Enter || *named == el::NamedKey::Escape;
  const auto* text = std::get_if<el::TextKey>(&k);
  return text != nullptr && text->text == " ";
}

window_state::NormalKey normal(const el::Key& k) {
  window_state::NormalKey n{.variant = static_cast<std::uint8_t>(k.index()), .text = {}, .value = 0};
  if (const auto* text = std::get_if<el::TextKey>(&k)) n.text = text->text;
  if (const auto* command = std::get_if<el::CommandKey>(&k)) n.value = command->ch;
  if (const auto* function = std::get_if<el::FunctionKey>(&k)) n.value = function->number;
  if (const auto* named = std::get_if<el::NamedKey>(&k)) n.value = static_cast<std::uint32_t>(*named);
  return n;
}

}  // namespace

bool is_modifier_code(std::optional<std::uint8_t> code) {
  return code && std::find(kModifierCodes.begin(), kModifierCodes.end(), *code) != kModifierCodes.end();
}

bool repeat_guard(window_state::WindowState& rt, std::optional<std::uint8_t> code, const el::KeyEvent* key,
                  bool repeat) {
  std::optional<window_state::KeyDownRecord>& record = rt.input.key_down;
  if (!repeat) {
    if (is_modifier_code(code)) return false;
    if (key != nullptr && std::holds_alternative<el::ModifierChange>(key->key)) return false;
    if (activation_code(code) || (key != nullptr && activation_key(key->key))) {
      record = window_state::KeyDownRecord{.focused = rt.focused_key,
                             .key = key != nullptr ? std::optional(normal(key->key)) : std::nullopt,
                             .code = code};
      return false;
    }
    record.reset();
    return false;
  }
  if (!record) return false;
  if (code) {
    if (record->code != code) return false;
  } else {
    const std::optional<window_state::NormalKey> now = key != nullptr ? std::optional(normal(key->key)) : std::nullopt;
    if (record->key != now) return false;
  }
  return record->focused != rt.focused_key;
}

}  // namespace kelp::input
