/*
 * Carries pop-up menu requests from a transaction to their result. take_requests moves them into
 * rt.popups.queue, open_menu checks and places the front one, and apply_result removes it, runs
 * its field action and callback, and applies their effects. The front request stays in the queue
 * while its menu is open, and state.open keeps another from opening meanwhile. After OpenFailed
 * the caller has to cancel with apply_result, as pump does, or the queue stays blocked.
 */
#include "kelp/popup/queue.h"

#include <cstdio>
#include <set>
#include <utility>

#include "base/quoted.h"
#include "kelp/commit/flat_node.h"
#include "kelp/popup/field_action.h"
#include "kelp/runtime/effects/apply.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/runtime/leaving.h"
#include "kelp/window_state/window_state.h"

namespace kelp::popup {

namespace {

bool key_matches(const commit::FlatNode& node, std::string_view key) {
  // A key without a slash is compared with the node's own key, wherever the node sits in the tree.
  if (key.find('/') == std::string_view::npos) return node.key && *node.key == key;
  if (node.key_path == key) return true;
  // A longer path matches only at a segment boundary: "list/row" fits "main/list/row", where the
  // character before the suffix is a slash, but not "main/mylist/row", where it is a "y". The size
  // test also keeps the index from wrapping below zero.
  return node.key_path.size() > key.size() && node.key_path.ends_with(key) &&
         node.key_path[node.key_path.size() - key.size() - 1] == '/';
}

// The anchor rectangle, or the reason there is none.
std::expected<window_state::AnchorRect, std::string> anchor_rect(const window_state::WindowState& rt, const window_state::PopupAnchor& anchor) {
  // A point becomes a rectangle of no size, and this case cannot fail.
  if (const auto* p = std::get_if<window_state::PointAnchor>(&anchor)) return window_state::AnchorRect{p->x, p->y, 0, 0};
  const std::string& key = std::get<window_state::KeyAnchor>(anchor).key;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    // Matches inside a subtree that is leaving are passed over, so the menu anchors to the first
    // node with the key that is staying.
    if (!key_matches(n, key) || runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i)) continue;
    return window_state::AnchorRect{n.rect.x0, n.rect.y0, n.rect.x1 - n.rect.x0, n.rect.y1 - n.rect.y0};
  }
  return std::unexpected("no element keyed " + base::quoted(key) + " to anchor to");
}

void report(std::string_view text) { std::fprintf(stderr, "kelp: pop-up menu: %.*s\n", int(text.size()), text.data()); }

// The field the menu was built for, still live; none when it is gone.
bool field_live(const window_state::WindowState& rt, std::string_view key_path) {
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    // The first node with the path decides: if it is leaving, the field counts as gone without
    // looking further.
    if (rt.nodes[i].key_path == key_path) return !runtime::in_leaving_subtree(rt.nodes, rt.motion.get(), i);
  }
  return false;
}

void run_field_action(window_state::WindowState& rt, const window_state::FieldMenuContext& field, std::string_view id, runtime::Tx& tx) {
  // A menu outlives its field when the view drops the field while the menu
  // is open; acting then would edit whichever field holds the focus now.
  if (!field_live(rt, field.key)) return;
  const window_state::FieldHooks& hooks = rt.popups.field_hooks;
  // Focus moves before anything else because the editing hooks below take no field key and act on
  // the focused field.
  if (rt.focused_key != field.key && hooks.focus_field) hooks.focus_field(rt, field.key);
  const std::optional<FieldPick> pick = field_pick(id);
  if (!pick) return;
  // Evaluated only when a case calls it, which is after the focus change; an unset hook counts as
  // not bound.
  const auto bound = [&] { return hooks.focused_field_bound && hooks.focused_field_bound(rt); };
  switch (pick->action) {
    case FieldAction::Cut:
    case FieldAction::Copy:
    case FieldAction::SelectAll: {
      const char code = pick->action == FieldAction::Cut ? 'x' : pick->action == FieldAction::Copy ? 'c' : 'a';
      if (bound() && hooks.command_key) hooks.command_key(rt, code, tx);
      return;
    }
    // The menu's field is a text field the pick focused: the paste is for it.
    case FieldAction::Paste: rt.input.paste_request.emplace(field.key); return;
    case FieldAction::Spellcheck:
      if (field.spellcheck != window_state::Spellcheck::NotOffered && field.spellcheck_handler) {
        // The flag is the reverse of the state stored with the menu: Off passes true, and any
        // other offered state passes false.
        field.spellcheck_handler(rt.handler_states(), field.spellcheck == window_state::Spellcheck::Off, tx);
      }
      return;
    case FieldAction::LearnSpelling:
      if (field.word && hooks.learn_spelling) {
        hooks.learn_spelling(*field.word);
        rt.needs_commit = true;
      }
      return;
    case FieldAction::Suggestion:
      // The index comes from the item id, so it is checked before use: with three guesses,
      // "suggestion-3" does nothing. The range replaced is the one stored with the menu.
      if (field.word && pick->suggestion < field.guesses.size() && bound() && hooks.replace_range) {
        hooks.replace_range(rt, field.word_start, field.word_end, field.guesses[pick->suggestion], tx);
      }
      return;
  }
}

}  // namespace

void take_requests(window_state::WindowState& rt, runtime::Tx& tx) {
  for (std::shared_ptr<runtime::MenuRequest>& filed : tx.menus) {
    // Requests of another type, and null entries, fail the cast; they are not queued and go when
    // the list is cleared.
    auto* request = dynamic_cast<window_state::PopupRequest*>(filed.get());
    if (request == nullptr || request->taken) continue;
    // The request is shared, so it may be filed again elsewhere. The mark keeps it from being
    // queued a second time, when its contents have already been moved out.
    request->taken = true;
    rt.popups.queue.push_back(std::make_unique<window_state::PopupRequest>(std::move(request->menu), std::move(request->anchor),
                                                             std::move(request->callback),
                                                             std::move(request->field_context)));
  }
  tx.menus.clear();
}

OpenOutcome open_menu(window_state::WindowState& rt) {
  window_state::PopupState& state = rt.popups;
  if (state.open || state.queue.empty()) return NothingToOpen{};
  const window_state::PopupRequest& front = *state.queue.front();
  const auto rect = anchor_rect(rt, front.anchor);
  // Set before the checks, so a menu that fails them also counts as open until apply_result clears
  // the flag.
  state.open = true;
  std::set<std::string, std::less<>> seen;
  if (auto valid = front.menu.validate(seen); !valid) {
    report(valid.error().message());
    return OpenFailed{};
  }
  // A missing anchor is reported only after the menu has passed validation, so a request with both
  // problems reports the menu's.
  if (!rect) {
    report(rect.error());
    return OpenFailed{};
  }
  window_state::OpenPopup opened = window_state::OpenPopup::make(front.menu, std::holds_alternative<window_state::KeyAnchor>(front.anchor), *rect);
  window::log_interaction(rt, "popup-menu:open");
  if (state.release_press && state.release_press(rt)) rt.needs_commit = true;
  return opened;
}

std::expected<void, base::Error> apply_result(window_state::WindowState& rt, std::optional<std::string_view> id) {
  window_state::PopupState& state = rt.popups;
  // All refusals come before the queue is touched. After an unknown or disabled id the menu is
  // still open, and the caller can answer again or cancel.
  if (state.queue.empty()) return std::unexpected(base::Error("no pop-up menu is open"));
  if (id) {
    const window_state::MenuItem* item = state.queue.front()->menu.find(*id);
    if (item == nullptr) return std::unexpected(base::Error("the pop-up menu has no item " + base::quoted(*id)));
    if (!item->enabled) return std::unexpected(base::Error("pop-up menu item " + base::quoted(*id) + " is disabled"));
  }
  // The request leaves the queue and the menu counts as closed before any handler runs, so
  // handlers see the state without it. The local pointer keeps the callback alive until it has
  // returned.
  std::unique_ptr<window_state::PopupRequest> request = std::move(state.queue.front());
  state.queue.pop_front();
  state.open = false;
  window::log_interaction(rt, id ? "popup-menu:pick:" + std::string(*id) : std::string("popup-menu:cancel"));
  runtime::Tx tx;
  // The field action runs before the menu's own callback and writes to the same transaction, so
  // its effects and the callback's are applied together. A cancel skips the action but still
  // reaches the callback, with no id.
  if (id && request->field_context) run_field_action(rt, *request->field_context, *id, tx);
  request->field_context.reset();
  request->callback(rt.handler_states(), id, tx);
  request.reset();
  // What the pick asked for (a paste into its field among it) takes effect now.
  runtime::effects::apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  rt.needs_commit = true;
  return {};
}

// Each failed open is cancelled, which removes it, so the loop ends at the first menu that opens
// or at an empty queue. It also ends at once when a menu is already open. An opened menu is left
// waiting for apply_result.
void pump(window_state::WindowState& rt) {
  while (std::holds_alternative<OpenFailed>(open_menu(rt))) (void)apply_result(rt, std::nullopt);
}

}  // namespace kelp::popup
