#pragma once
// The pop-up menus of one window runtime as it keeps them: a first-in
// first-out queue of requests, opened one at a time, and the text-field
// actions a pick may run.

#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "kelp/el/handlers.h"
#include "kelp/window_state/popup_menu.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {

struct WindowState;

struct PointAnchor {
  float x = 0, y = 0;  // window coordinates
};
// An element: with a "/" the key path (or its end after a "/"), else the element's own key.
struct KeyAnchor {
  std::string key;
};
using PopupAnchor = std::variant<PointAnchor, KeyAnchor>;

// Spell checking as a text-field menu offers it.
enum class Spellcheck : std::uint8_t { Off = 0, On = 1, NotOffered = 2 };

// What the built-in text-field actions need of the field the menu was built for.
struct FieldMenuContext {
  std::string key;                   // the field's key path
  std::vector<std::string> guesses;  // spelling guesses, at most 5, in item order
  std::size_t word_start = 0, word_end = 0;  // the selection's byte range when the menu was built
  std::optional<std::string> word;           // the misspelled word, when the selection is one
  Spellcheck spellcheck = Spellcheck::NotOffered;
  el::BoolTxHandler spellcheck_handler;  // present when spell checking is offered
};

// Called once, on pick or on cancel (no id), then released.
using PopupCallback =
    std::move_only_function<void(const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx&)>;

// One queued menu; handlers file it in their transaction's menu list.
struct PopupRequest final : runtime::MenuRequest {
  PopupMenu menu;
  PopupAnchor anchor;
  PopupCallback callback;
  std::optional<FieldMenuContext> field_context;
  bool taken = false;  // moved into a queue already

  PopupRequest(PopupMenu m, PopupAnchor a, PopupCallback cb, std::optional<FieldMenuContext> field = std::nullopt)
      : menu(std::move(m)), anchor(std::move(a)), callback(std::move(cb)), field_context(std::move(field)) {}
};

// What the built-in text-field actions do to the focused field; each is set by
// the text-field code and skipped while unset.
struct FieldHooks {
  // Moves the focus to the live field at the key path without showing a focus ring.
  std::function<void(window_state::WindowState&, std::string_view key_path)> focus_field;
  // Whether the focused element is a text field with a binding.
  std::function<bool(window_state::WindowState&)> focused_field_bound;
  // The command chord Control+`code` delivered to the focused field ('x', 'c', 'a').
  std::function<void(window_state::WindowState&, char code, runtime::Tx&)> command_key;
  // Replaces the byte range of the focused field's text with `text`.
  std::function<void(window_state::WindowState&, std::size_t start, std::size_t end, std::string_view text, runtime::Tx&)>
      replace_range;
  // Adds the word to the user's spelling dictionary.
  std::function<void(std::string_view word)> learn_spelling;
};

struct PopupState {
  std::deque<std::unique_ptr<PopupRequest>> queue;
  bool open = false;  // the front request is handed out and not yet answered
  FieldHooks field_hooks;
  // Finishes a pointer press in progress as a release; true when there was
  // one. Set by the pointer code: a menu that opens takes over the press.
  std::function<bool(window_state::WindowState&)> release_press;
};

}  // namespace kelp::window_state
