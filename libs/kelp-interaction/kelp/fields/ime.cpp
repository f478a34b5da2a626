#include "kelp/fields/ime.h"

#include <algorithm>

#include "kelp/fields/history.h"

namespace kelp::edit::input {
namespace {

using kelp::input::ImeEvent;
using kelp::input::ImeKind;

// The input method's cursor inside its pre-edit, ordered and on character
// boundaries of the pre-edit text.
std::optional<el::TextRange> cursor_in(const ImeEvent& event) {
  if (!event.range) return std::nullopt;
  const std::size_t a = snap(event.text, event.range->first), b = snap(event.text, event.range->second);
  return el::TextRange{static_cast<std::uint32_t>(std::min(a, b)), static_cast<std::uint32_t>(std::max(a, b))};
}

void show_preedit(el::EditState& s, const ImeEvent& event) {
  clear_composition(s);
  if (event.text.empty()) return;
  s.composition = el::Composition{.text = event.text, .cursor = cursor_in(event)};
}

// Committed text is cleaned like any inserted text and never joins typing.
void commit(el::EditState& s, const ImeEvent& event) {
  clear_composition(s);
  replace_selection(s, event.text);
}

}  // namespace

KeyOutcome on_ime(el::EditState& s, const ImeEvent& event) {
  if (s.secure != 0) {
    clear_composition(s);
    return {};
  }
  s.after_edit();
  history_mut(s);
  switch (event.kind) {
    case ImeKind::preedit: show_preedit(s, event); break;
    case ImeKind::commit: commit(s, event); break;
  }
  return {};
}

}  // namespace kelp::edit::input
