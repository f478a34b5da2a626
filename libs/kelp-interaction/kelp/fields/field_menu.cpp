/*
 * Turns a menu request on a field into a queued popup request, and splits that work between
 * building the items from plain facts and reading or changing window state. The node is looked up
 * by key path and must be live and carry a bound edit; what is needed from it is copied out before
 * the focus moves. The caret or selection is then settled in the state the binding yields, and
 * only afterwards is the selection read to find a misspelled word and its guesses. The resulting
 * items go into the popup, while the guesses, selection bounds and spell-check handler travel
 * beside them in a context.
 */
#include "kelp/fields/field_menu.h"

#include <algorithm>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/el/composites.h"
#include "kelp/el/wipe.h"
#include "kelp/fields/cluster_at_point.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/fields/spelling.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"

namespace kelp::field_menu {
namespace {

// Counts the guesses kept, after any equal to the word itself has been dropped.
constexpr std::size_t kMaxGuesses = 5;

window_state::MenuItem item(std::string id, std::string title, bool enabled = true, bool checked = false) {
  return {.id = std::move(id), .title = std::move(title), .enabled = enabled, .checked = checked};
}

// The node at `key` that may take input now: not hidden, not leaving, inside the modal.
std::optional<std::uint32_t> live_node(const window_state::WindowState& rt, std::string_view key) {
  const std::optional<std::uint32_t> node = commit::index_of_path(rt.nodes, key);
  if (!node || rt.nodes[*node].hidden || !input::inside_modal(rt, *node)) return std::nullopt;
  if (input::exit_mask::is_exiting(rt, *node)) return std::nullopt;
  return node;
}

// The nearest spell-check switch on the way from the field up.
std::optional<el::SpellcheckSetting> spellcheck_setting(const window_state::WindowState& rt, std::uint32_t node) {
  // The walk starts at the field itself, so its own switch wins over one on an ancestor.
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    if (const auto& s = input::handlers_of(rt.nodes[*at]).on_spellcheck_change) return s;
  }
  return std::nullopt;
}

// Both ends count: for a word at 4 to 9, a pointer resolved to offset 9, just after the last
// letter, still hits it.
bool inside(const spelling::Range& r, std::size_t offset) { return r.first <= offset && offset <= r.second; }

// Moves the caret to the offset under the pointer, or selects the misspelled
// word there, unless the pointer is inside a non-empty selection.
void place(el::EditState& s, std::size_t offset, bool checking) {
  const auto [lo, hi] = edit::selection(s);
  // An empty selection falls through, so a plain caret can move. With 3 to 8 selected, offsets 3
  // and 8 both keep the selection.
  if (lo != hi && lo <= offset && offset <= hi) return;
  if (checking) {
    for (const spelling::Range& r : spelling::misspelled_ranges(s.text)) {
      if (inside(r, offset)) return edit::select(s, r.first, r.second);
    }
  }
  edit::set_caret(s, offset);
}

// The selection must equal a misspelled range exactly: part of the word, or the word plus a space,
// yields none. The offsets are byte offsets into the text.
std::optional<std::string> misspelled_word(const el::EditState& s, bool checking) {
  if (!checking) return std::nullopt;
  const auto range = edit::selection(s);
  for (const spelling::Range& r : spelling::misspelled_ranges(s.text)) {
    if (r == range) return s.text.substr(range.first, range.second - range.first);
  }
  return std::nullopt;
}

void spelling_items(window_state::PopupMenu& m, const std::vector<std::string>& kept) {
  for (el::SuggestionItem& s : el::suggestion_items(kept)) m = std::move(m).push(item(std::move(s.id), std::move(s.label)));
  // The disabled entry stands in when nothing was kept.
  if (kept.empty()) m = std::move(m).push(item("no-guesses", "No Guesses Found", false));
  m = std::move(m).push(window_state::Separator{}).push(item("learn-spelling", "Learn Spelling")).push(window_state::Separator{});
}

}  // namespace

Menu build_items(const MenuFacts& facts) {
  Menu out;
  if (facts.word) {
    for (const std::string& g : facts.guesses) {
      // For the word "teh" with guesses "teh", "the" and "ten", the list keeps "the" and "ten" in
      // that order.
      if (g != *facts.word && out.guesses.size() < kMaxGuesses) out.guesses.push_back(g);
    }
    spelling_items(out.menu, out.guesses);
  }
  // A secure field greys out cut and copy even with text selected; paste and select all stay
  // enabled.
  const bool edits = facts.selection && !facts.secure;
  out.menu = std::move(out.menu)
                 .push(item("cut", "Cut", edits))
                 .push(item("copy", "Copy", edits))
                 .push(item("paste", "Paste"))
                 .push(item("select-all", "Select All"));
  if (facts.spellcheck != window_state::Spellcheck::NotOffered) {
    out.menu = std::move(out.menu)
                   .push(window_state::Separator{})
                   .push(item("spellcheck", "Spellcheck", true, facts.spellcheck == window_state::Spellcheck::On));
  }
  return out;
}

bool open(window_state::WindowState& rt, std::string key, std::optional<el::Point> local, runtime::Tx& tx, float x, float y) {
  const std::optional<std::uint32_t> node = live_node(rt, key);
  const commit::FlatNode* n = node ? &rt.nodes[*node] : nullptr;
  if (n == nullptr || !n->edit || !n->edit->field_callbacks.binding) {
    el::wipe(key);
    return false;
  }
  const el::EditField& field = *n->edit;
  const bool secure = field.state.secure != 0;
  const bool single_line = field.single_line != 0;
  const bool checking = field.spellcheck && !secure;
  // The binding and the layout are held by value, so nothing after the focus change reads through
  // the node.
  const el::EditBinding binding = field.field_callbacks.binding;
  const el::Rc<text::ParaLayout> layout = n->text_layout;
  // A single-line field's text is drawn scrolled left by the scroll paint keeps for it.
  const float scroll_x = single_line ? fields::stored_scroll(rt.text_cx.get(), key) : 0.0f;
  const std::optional<el::SpellcheckSetting> setting = spellcheck_setting(rt, *node);

  if (rt.focused_key != key) focus::set_focus(rt, key, false);
  // This is a reference into the handler states, so the mode, caret and selection set below land
  // there and not in the node's edit record.
  el::EditState& s = binding(rt.handler_states());
  s.mode = single_line ? el::LineMode::Single : el::LineMode::Multi;
  // Without a pointer or a layout, or during a composition, the caret and selection stay as they
  // are.
  if (local && layout && !s.composition) {
    // A pointer at x 10 in a field scrolled by 30 hits the text at x 40.
    place(s, text::cluster_at_point(s, *layout, single_line, local->x + scroll_x, local->y, rt.scale), checking);
  }
  // Read after placing, which may just have selected a misspelled word.
  const auto [lo, hi] = edit::selection(s);
  std::optional<std::string> word = misspelled_word(s, checking);
  const window_state::Spellcheck spellcheck =
      !setting ? window_state::Spellcheck::NotOffered : setting->on ? window_state::Spellcheck::On : window_state::Spellcheck::Off;
  Menu menu = build_items({.selection = lo != hi,
                           .secure = secure,
                           .word = word,
                           .guesses = word ? spelling::guesses(*word) : std::vector<std::string>{},
                           .spellcheck = spellcheck});

  tx.instant();
  window::log_interaction(rt, "field menu " + key);
  // The key is moved away here, so the log line above has to come first. The bounds are those of
  // the whole selection, even when no misspelled word was found.
  window_state::FieldMenuContext context{.key = std::move(key),
                                  .guesses = std::move(menu.guesses),
                                  .word_start = lo,
                                  .word_end = hi,
                                  .word = std::move(word),
                                  .spellcheck = spellcheck,
                                  .spellcheck_handler = setting ? setting->handler : el::BoolTxHandler{}};
  rt.popups.queue.push_back(std::make_unique<window_state::PopupRequest>(
      std::move(menu.menu), window_state::PointAnchor{x, y},
      [](const el::HandlerStates&, std::optional<std::string_view>, runtime::Tx&) {}, std::move(context)));
  return true;
}

}  // namespace kelp::field_menu
