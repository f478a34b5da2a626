/*
 * Defines the choices the user's settings can take, the progress through the first-run setup, and
 * the texts that stand for the enumerators in JSON. The generic enum code in json finds those
 * texts through the EnumTexts specializations at the end, and Progress relies on them for its
 * status and step.
 */
#pragma once
// The settings' enumerations and the first-run setup progress.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/enum_field.h"

namespace json {
// A declaration is enough, as from_json only takes a reference.
class Reader;
}

namespace talvo::history {

enum class Theme : std::uint8_t { light, dark, system };
// What happens to other applications' audio while the user dictates.
enum class DictationAudio : std::uint8_t { mute, lower, pause_media, do_nothing };
enum class SetupStatus : std::uint8_t { pending, later, complete };
enum class SetupStep : std::uint8_t { account, microphone, shortcut, try_it };

// A default Progress is pending, whereas the `setup` member of Saved defaults to complete.
struct Progress {
  SetupStatus status = SetupStatus::pending;
  SetupStep step = SetupStep::account;
  bool microphone_checked = false;
  bool shortcut_checked = false;
  bool dictation_tried = false;

  void to_json(std::string& out) const;
  static std::expected<Progress, base::Error> from_json(json::Reader& reader);

  bool operator==(const Progress&) const = default;
};

}  // namespace talvo::history

// The texts follow the order of the enumerators: Theme::dark has the value 1 and texts[1] is
// "dark". They are stored in history.json, so after a text is renamed, files with the old one fail
// as an unknown variant.
template <>
struct json::EnumTexts<talvo::history::Theme> {
  static constexpr std::string_view name = "Theme";
  static constexpr std::array<std::string_view, 3> texts{"light", "dark", "system"};
};
// Matching is exact: "lower" reads, "Lower" is refused.
template <>
struct json::EnumTexts<talvo::history::DictationAudio> {
  static constexpr std::string_view name = "DictationAudio";
  static constexpr std::array<std::string_view, 4> texts{"mute", "lower", "pause_media", "do_nothing"};
};
template <>
struct json::EnumTexts<talvo::history::SetupStatus> {
  static constexpr std::string_view name = "SetupStatus";
  static constexpr std::array<std::string_view, 3> texts{"pending", "later", "complete"};
};
template <>
struct json::EnumTexts<talvo::history::SetupStep> {
  static constexpr std::string_view name = "SetupStep";
  static constexpr std::array<std::string_view, 4> texts{"account", "microphone", "shortcut", "try_it"};
};
