/*
 * Runs the capture of a new shortcut as a small state machine over `MainWindow::capture`.
 * `begin_key_capture` moves it from Off to Waiting, presses build a candidate, and
 * `commit_capture` asks the controller to save it once all keys and modifiers are up. Modifier
 * changes go through `capture_modifiers`, other keys through `capture_key` and `capture_key_up`.
 * After a save request the stage is Waiting again, so `running()` stays true until the answer is
 * dealt with.
 */
#include "main_window/key_capture.h"

#include <array>

#include "main_window/main_window.h"

namespace talvo::main_window {

using kelp::el::ModifierKey;
using kelp::el::NamedKey;

ModifierSet modifiers_of(const KeyEvent& event) {
  return ModifierSet{.control = event.ctrl, .alt = event.alt, .shift = event.shift, .super = event.logo};
}

namespace {

// The enum value is the index, so the names must stand in the order in which `NamedKey` declares
// its keys. A new key needs its name at the same place.
const char* named_key_name(NamedKey key) {
  static constexpr std::array<const char*, 18> kNames{
      "enter", "backspace", "delete", "left",        "right",      "up",    "down",  "home", "end",
      "pageup", "pagedown", "insert", "printscreen", "scrolllock", "pause", "escape", "tab", "contextmenu"};
  return kNames[static_cast<std::size_t>(key)];
}

// Indexed by the enum value as well, so the order must match `ModifierKey`.
const char* modifier_key_name(ModifierKey key) {
  static constexpr std::array<const char*, 9> kNames{"shiftleft", "shiftright", "controlleft", "controlright", "altleft",
                                                      "altright",  "superleft",  "superright",  "fn"};
  return kNames[static_cast<std::size_t>(key)];
}

// The name of the one ASCII character a text key types: a letter in lower
// case, a digit, "space", or the character itself.
std::optional<std::string> text_key_name(std::string_view text) {
  // The size counts bytes, so a letter such as "é", two bytes in UTF-8, gets no name.
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
  if (c == ' ') return "space";
  // Without the unsigned cast, bytes from 0x80 up would be negative where `char` is signed. The
  // range that passes is 0x21 to 0x7e, which leaves out control characters.
  if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f) return std::string(1, c);
  return std::nullopt;
}

// The modifier set after the event's own change, so that a press or release
// counts whether or not the host's flags already include it.
ModifierSet after_change(const KeyEvent& event) {
  ModifierSet set = modifiers_of(event);
  const auto* change = std::get_if<kelp::el::ModifierChange>(&event.key);
  if (!change) return set;
  // The left and right keys share one flag, since a shortcut does not tell the sides apart.
  switch (change->modifier) {
    case ModifierKey::ShiftLeft:
    case ModifierKey::ShiftRight: set.shift = change->pressed; break;
    case ModifierKey::ControlLeft:
    case ModifierKey::ControlRight: set.control = change->pressed; break;
    case ModifierKey::AltLeft:
    case ModifierKey::AltRight: set.alt = change->pressed; break;
    case ModifierKey::SuperLeft:
    case ModifierKey::SuperRight: set.super = change->pressed; break;
    // Fn has no flag in `ModifierSet`, so the set stays as the event reported it.
    case ModifierKey::Fn: break;
  }
  return set;
}

}  // namespace

std::optional<std::string> shortcut_key_name(const kelp::el::Key& key) {
  return std::visit(
      [](const auto& k) -> std::optional<std::string> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, NamedKey>) return named_key_name(k);
        if constexpr (std::is_same_v<K, kelp::el::CommandKey>) {
          // This test must come before the narrowing to `char`: 0x141 would otherwise be cut to
          // 0x41 and pass as the letter "a".
          if (k.ch >= 0x80) return std::nullopt;
          return text_key_name(std::string(1, static_cast<char>(k.ch)));
        }
        if constexpr (std::is_same_v<K, kelp::el::FunctionKey>) return "f" + std::to_string(k.number);
        if constexpr (std::is_same_v<K, kelp::el::ModifierChange>) return modifier_key_name(k.modifier);
        if constexpr (std::is_same_v<K, kelp::el::TextKey>) return text_key_name(k.text);
        return std::nullopt;
      },
      key);
}

// The empty name counts as a modifier too, so it can never become the main key of a candidate.
bool is_modifier_key_name(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kModifiers{
      "",         "fn",        "meta",       "altleft",    "altright",    "capslock",
      "shiftleft", "shiftright", "superleft", "superright", "controlleft", "controlright"};
  for (const std::string_view m : kModifiers) {
    if (m == name) return true;
  }
  return false;
}

std::string ensure_sentence_end(std::string_view text) {
  std::string out(text);
  if (out.empty() || (out.back() != '.' && out.back() != '!' && out.back() != '?')) out.push_back('.');
  return out;
}

void MainWindow::begin_key_capture() {
  if (capture.running() || link->store().loading) return;
  // The menu closes even when a running dictation then refuses the capture.
  mic_menu_open = false;
  const Phase phase = link->controller().phase;
  if (phase == Phase::Recording || phase == Phase::Writing) {
    capture.shortcut_error = "Wait for the current dictation to finish before changing the shortcut.";
    return;
  }
  // Tells the controller that capture is on; `cancel_key_capture` sends the matching false.
  link->request(request::KeyCapture{true});
  capture.stage = KeyCapture::Stage::Waiting;
  // Keys already down at this point are not in the set. `capture_key_up` therefore has to cope
  // with the release of a key whose press it never saw.
  capture.held_keys = {};
  capture.held_modifiers = {};
  capture.shortcut_error.reset();
  // Forgets a save left over from before. `next_seq` is not reset, so a later save gets a number
  // of its own.
  capture.saving.reset();
}

void MainWindow::cancel_key_capture() {
  if (!capture.running()) return;
  capture.stage = KeyCapture::Stage::Off;
  capture.held_keys = {};
  capture.saving.reset();
  link->request(request::KeyCapture{false});
  capture.shortcut_error.reset();
}

void MainWindow::set_shortcut_candidate(const std::string& name, ModifierSet m) {
  if (!capture.running()) return;
  auto made = shortcut::Shortcut::create(name, m.control, m.alt, m.shift, m.super);
  if (!made) {
    // Back to Waiting, so that releasing the keys does not save an earlier candidate in place of
    // the refused one.
    capture.stage = KeyCapture::Stage::Waiting;
    capture.shortcut_error = made.error().message();
    return;
  }
  capture.candidate = std::move(*made);
  capture.stage = KeyCapture::Stage::Candidate;
  capture.shortcut_error.reset();
}

namespace {

bool all_up(const KeyCapture& c) { return c.held_keys.empty() && !c.held_modifiers.any(); }

}  // namespace

// Takes the full modifier set after a change and returns false when no capture runs. Only a newly
// pressed modifier can build a candidate here. Releases leave it alone, so Ctrl + Shift let go one
// at a time is still saved as Ctrl + Shift.
bool MainWindow::capture_modifiers(ModifierSet now) {
  if (!capture.running()) return false;
  // The old set must be read before it is overwritten, as the tests below find new presses by
  // comparing the two.
  const ModifierSet before = capture.held_modifiers;
  capture.held_modifiers = now;
  const bool newly_cas = (now.control && !before.control) || (now.alt && !before.alt) || (now.shift && !before.shift);
  const bool newly_super = now.super && !before.super;
  std::optional<shortcut::Shortcut> only_modifiers;
  if (newly_cas) {
    // With an ordinary key down, a further modifier does not replace the candidate that key made.
    if (!capture.held_keys.empty()) return true;
    only_modifiers = shortcut::Shortcut{now.control, now.alt, now.shift, now.super, std::nullopt};
  } else if (newly_super && capture.held_keys.empty()) {
    only_modifiers = shortcut::Shortcut{now.control, now.alt, now.shift, true, std::nullopt};
  }
  // A rejected modifiers-only combination is no error yet: the key may follow.
  if (only_modifiers && only_modifiers->validate()) {
    capture.candidate = *only_modifiers;
    capture.stage = KeyCapture::Stage::Candidate;
    capture.shortcut_error.reset();
  }
  if (capture.stage == KeyCapture::Stage::Candidate && all_up(capture)) commit_capture();
  return true;
}

bool MainWindow::capture_key(const KeyEvent& key) {
  if (std::holds_alternative<kelp::el::ModifierChange>(key.key)) return capture_modifiers(after_change(key));
  const std::optional<std::string> name = shortcut_key_name(key.key);
  if (!name) return true;
  capture.held_modifiers = modifiers_of(key);
  // A held key that repeats adds nothing, because the names form a set.
  capture.held_keys.insert(*name);
  // Escape ends the capture whatever modifiers are down, so it cannot be chosen as a shortcut key.
  if (*name == "escape") {
    cancel_key_capture();
  } else if (!is_modifier_key_name(*name)) {
    set_shortcut_candidate(*name, modifiers_of(key));
  }
  return true;
}

bool MainWindow::capture_key_up(const KeyEvent& key, Tx&) {
  if (std::holds_alternative<kelp::el::ModifierChange>(key.key)) return capture_modifiers(after_change(key));
  if (!capture.running()) return false;
  const std::optional<std::string> name = shortcut_key_name(key.key);
  if (!name) return true;
  // False when the press came before the capture began.
  const bool was_held = capture.held_keys.erase(*name) > 0;
  const ModifierSet m = modifiers_of(key);
  capture.held_modifiers = m;
  // Such a key can still be chosen on its release if Control, Alt or Super is down; Shift alone is
  // not enough. With Ctrl held, releasing "j" gives Ctrl + J, and the save then waits for Ctrl to
  // come up.
  if (!was_held && *name != "escape" && !is_modifier_key_name(*name) && (m.control || m.alt || m.super)) {
    set_shortcut_candidate(*name, m);
  }
  if (capture.stage == KeyCapture::Stage::Candidate && all_up(capture)) commit_capture();
  return true;
}

void MainWindow::commit_capture() {
  if (!capture.running() || capture.stage != KeyCapture::Stage::Candidate) return;
  const shortcut::Shortcut chosen = capture.candidate;
  // Leaving Candidate first means that another release cannot send the same choice twice.
  capture.stage = KeyCapture::Stage::Waiting;
  // Choosing the stored shortcut again changes nothing, so the capture ends without a save
  // request.
  if (chosen == link->store().saved.shortcut) {
    cancel_key_capture();
    return;
  }
  // The controller saves it and answers; until then the field waits.
  capture.saving = capture.next_seq++;
  link->request(request::SetShortcut{chosen, *capture.saving});
}

}  // namespace talvo::main_window
