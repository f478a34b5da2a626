#pragma once
// Capturing a new push-to-talk shortcut: while the shortcut field captures,
// the window's key presses, releases and modifier changes build a candidate
// combination, which is saved once every key and modifier is up again. The
// operations are `MainWindow`'s (key_capture.cpp); the state lives here, in
// `MainWindow::capture`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "kelp/el/key.h"
#include "shortcut/shortcut.h"

namespace talvo::main_window {

// Control, Alt, Shift and Super as a key event reports them (the command flag is not one of them).
struct ModifierSet {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  bool any() const { return control || alt || shift || super; }
  bool operator==(const ModifierSet&) const = default;
};

struct KeyCapture {
  enum class Stage : std::uint8_t { Off, Waiting, Candidate };
  Stage stage = Stage::Off;
  shortcut::Shortcut candidate;  // meaningful at `Candidate`
  std::unordered_set<std::string> held_keys;
  ModifierSet held_modifiers;
  std::optional<std::string> shortcut_error;
  // The save waiting for the controller's answer, by its sequence number.
  std::optional<std::uint64_t> saving;
  std::uint64_t next_seq = 1;
  std::uint64_t seen_answer = 0;  // the newest answer already applied

  bool running() const { return stage != Stage::Off; }
};

ModifierSet modifiers_of(const kelp::el::KeyEvent& event);
// The name a key gets in a shortcut: the letter a text key types (lower
// case), else the key's own name ("space", "f5", "pageup", "escape",
// "shiftleft"); none for text that names no key.
std::optional<std::string> shortcut_key_name(const kelp::el::Key& key);
bool is_modifier_key_name(std::string_view name);
// The text ending with ".", "!" or "?" ("." is added when it does not).
std::string ensure_sentence_end(std::string_view text);

}  // namespace talvo::main_window
