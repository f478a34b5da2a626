/*
 * Reads typed values out of a JSON element, with absent or mistyped members leading to a fallback
 * or to none. The number, flag and text readers all go through member, and modifiers and
 * gesture_phase are built on those. Only an unknown phase text is reported as an error.
 */
#include "kelp/tooling/script/members.h"

#include "base/utf8.h"

namespace kelp::tooling::script {

const json::Value* member(const json::Value& element, std::string_view name) {
  const json::Value::Object* object = element.as_object();
  if (object == nullptr) return nullptr;
  const auto it = object->find(std::string(name));
  // The pointer leads into the element's own object, so it is valid only as long as that element
  // lives unchanged.
  return it == object->end() ? nullptr : &it->second;
}

std::optional<double> number(const json::Value& element, std::string_view name) {
  const json::Value* v = member(element, name);
  return v ? v->as_f64() : std::nullopt;
}

double number_or(const json::Value& element, std::string_view name, double fallback) {
  return number(element, name).value_or(fallback);
}

float float_or(const json::Value& element, std::string_view name, float fallback) {
  return static_cast<float>(number_or(element, name, fallback));
}

bool flag_or(const json::Value& element, std::string_view name, bool fallback) {
  const json::Value* v = member(element, name);
  const bool* b = v ? v->as_bool() : nullptr;
  return b ? *b : fallback;
}

const std::string* text(const json::Value& element, std::string_view name) {
  const json::Value* v = member(element, name);
  return v ? v->as_string() : nullptr;
}

Modifiers modifiers(const json::Value& element) {
  // "cmd" sets both primary and control, while "ctrl" alone leaves primary false.
  const bool cmd = flag_or(element, "cmd", false);
  return {.shift = flag_or(element, "shift", false),
          .primary = cmd,
          .alt = flag_or(element, "alt", false),
          .control = flag_or(element, "ctrl", false) || cmd,
          .logo = flag_or(element, "logo", false)};
}

std::expected<GesturePhase, std::string> gesture_phase(const json::Value& element) {
  const std::string* phase = text(element, "phase");
  if (phase == nullptr || *phase == "moved") return GesturePhase::moved;
  if (*phase == "began") return GesturePhase::began;
  if (*phase == "ended") return GesturePhase::ended;
  return std::unexpected("unknown gesture phase " + *phase + "; use began, moved or ended");
}

std::optional<char32_t> single_char(std::string_view text) {
  const std::optional<base::Utf8Char> c = base::decode_utf8_char(text);
  // A first character shorter than the text means that more follows: "é" is two bytes and decodes
  // as two, but "ab" decodes one of two and gives none.
  if (!c || c->size != text.size()) return std::nullopt;
  return c->value;
}

std::optional<char32_t> base_char(const json::Value& element, std::string_view name, const Modifiers& held) {
  if (const std::string* base = text(element, "base"))
    if (const std::optional<char32_t> c = single_char(*base)) return c;
  // With shift or alt held the name may be the altered character, so it cannot tell the base: "K"
  // with shift gives none.
  if (held.shift || held.alt) return std::nullopt;
  const std::optional<char32_t> c = single_char(name);
  // "C" is two past "A" and so becomes "c"; a longer name such as "Enter" is already none here.
  if (c && *c >= U'A' && *c <= U'Z') return *c - U'A' + U'a';
  return c;
}

}  // namespace kelp::tooling::script
