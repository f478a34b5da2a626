#pragma once
// Reading the members of one written script event: numbers with defaults,
// flags, texts, the modifier flags, the gesture phase and a key's base
// character. A member of the wrong type counts as absent.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::script {

// The member of an object element; none for a missing member or a non-object.
const json::Value* member(const json::Value& element, std::string_view name);
std::optional<double> number(const json::Value& element, std::string_view name);
double number_or(const json::Value& element, std::string_view name, double fallback);
float float_or(const json::Value& element, std::string_view name, float fallback);
bool flag_or(const json::Value& element, std::string_view name, bool fallback);
const std::string* text(const json::Value& element, std::string_view name);

// "shift", "cmd" (primary and control), "alt", "ctrl" and "logo".
Modifiers modifiers(const json::Value& element);
// "phase": began, moved or ended; missing or not a text is moved.
std::expected<GesturePhase, std::string> gesture_phase(const json::Value& element);
// "base" when it is one character; else the key name when it is one character
// and neither shift nor alt is held (A to Z lowered); else none.
std::optional<char32_t> base_char(const json::Value& element, std::string_view name, const Modifiers& held);

// A text of exactly one Unicode character; none otherwise.
std::optional<char32_t> single_char(std::string_view text);

}  // namespace kelp::tooling::script
