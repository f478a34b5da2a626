// The keyboard behaviour of the focused widget when no handler took a key:
// adjustable elements step, composite widgets move their focus (arrows, Home,
// End, paging, type-ahead), a combobox opens with Up or Down, and Space (or
// Enter inside an arrow container) presses the focused element.

#include <algorithm>
#include <string_view>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/keys/tab_order.h"
#include "kelp/keys/turn.h"
#include "kelp/window_state/window_state.h"
#include "kelp/input/links/links.h"

namespace kelp::keys {
namespace {

using el::NamedKey;

enum class Outcome : std::uint8_t { Taken, Pass, SkipToEditing };

bool is_vertical_role(std::string_view r) { return r == "menu" || r == "listbox" || r == "list" || r == "tree"; }
bool pages_by_items(std::string_view r) { return r == "menu" || r == "listbox"; }
bool stops_at_ends(std::string_view r) { return r == "list" || r == "tree" || r == "grid"; }
bool types_ahead(std::string_view r) { return is_vertical_role(r) || r == "tablist"; }

Outcome step_handler(KeyTurn& t, const commit::FlatNode& n) {
  const el::ControlRecord& c = input::node_facts::interaction_of(n);
  if (!c.on_step) return Outcome::Pass;
  const auto* key = std::get_if<NamedKey>(&t.event.key);
  if (key == nullptr) return Outcome::Pass;
  const el::HandlerStates states = t.rt.handler_states();
  const auto step = [&](std::int32_t by) {
    const el::StepHandler h = c.on_step;
    h(states, by, t.tx);
    return Outcome::Taken;
  };
  const auto limit = [&](bool to_end) {
    if (!c.on_step_limit) return Outcome::SkipToEditing;
    const el::StepLimitHandler h = c.on_step_limit;
    h(states, to_end, t.tx);
    return Outcome::Taken;
  };
  switch (*key) {
    case NamedKey::Left: case NamedKey::Down: return step(-1);
    case NamedKey::Right: case NamedKey::Up: return step(1);
    case NamedKey::PageUp: return step(10);
    case NamedKey::PageDown: return step(-10);
    case NamedKey::Home: return limit(false);
    case NamedKey::End: return limit(true);
    default: return Outcome::Pass;
  }
}

struct Arrow {
  bool back = false, forward = false;
};

Arrow arrow_of(const el::KeyEvent& e, std::string_view role) {
  const bool horizontal_moves = !is_vertical_role(role);
  return {.back = is_named(e, NamedKey::Up) || (horizontal_moves && is_named(e, NamedKey::Left)),
          .forward = is_named(e, NamedKey::Down) || (horizontal_moves && is_named(e, NamedKey::Right))};
}

// The new position among `items`, or none when the key does not move.
std::optional<std::size_t> composite_position(KeyTurn& t, const commit::FlatNode& item, std::string_view role,
                                              const std::vector<std::uint32_t>& items, std::size_t p) {
  const std::size_t n = items.size();
  const Arrow a = arrow_of(t.event, role);
  const bool home = is_named(t.event, NamedKey::Home), end = is_named(t.event, NamedKey::End);
  const bool page = pages_by_items(role) && (is_named(t.event, NamedKey::PageUp) || is_named(t.event, NamedKey::PageDown));
  if (a.back || a.forward || home || end || page) t.rt.key_state.focus.type_ahead.typed.clear();
  if (page) return focus::page_step(t.rt, items, p, is_named(t.event, NamedKey::PageDown));
  if (home) return 0;
  if (end) return n - 1;
  if (a.back || a.forward) {
    if (input::node_facts::interaction_of(item).keeps_arrows != 0 && !t.was_visible) {
      if (a.forward) return p;
      return input::node_facts::interaction_of(item).current_item != 0 ? p : n - 1;
    }
    if (stops_at_ends(role)) return a.back ? (p == 0 ? 0 : p - 1) : std::min(p + 1, n - 1);
    return a.back ? (p + n - 1) % n : (p + 1) % n;
  }
  if (types_ahead(role) && is_printable_text(t.event)) {
    return focus::type_ahead(t.rt, items, p, std::get<el::TextKey>(t.event.key).text);
  }
  return std::nullopt;
}

void move_to_item(KeyTurn& t, const commit::FlatNode& composite, std::uint32_t target) {
  const commit::FlatNode& n = t.rt.nodes[target];
  const bool presses = n.role == "tab" || n.role == "radio" || input::node_facts::interaction_of(composite).selection_follows_focus != 0;
  const el::TxHandler press = presses ? input::handlers_of(n).on_press : el::TxHandler{};
  const std::string path = n.key_path;
  focus::set_focus(t.rt, path, true);
  t.tx.reveal(path);
  if (press) press(t.rt.handler_states(), t.tx);
}

bool composite_navigation(KeyTurn& t, std::uint32_t node, std::uint32_t composite) {
  const std::vector<std::uint32_t> items = focus::composite_items(t.rt, composite);
  const auto at = std::find(items.begin(), items.end(), node);
  // A focused element that is not one of the composite's items (it takes keys
  // but cannot take focus from navigation) has no position to move from.
  if (at == items.end()) return false;
  const commit::FlatNode& c = t.rt.nodes[composite];
  const std::optional<std::size_t> to =
      composite_position(t, t.rt.nodes[node], c.role, items, static_cast<std::size_t>(at - items.begin()));
  if (!to) return false;
  move_to_item(t, c, items[*to]);
  return true;
}

bool combobox(KeyTurn& t, const commit::FlatNode& n) {
  if (n.role != "combobox" || n.edit) return false;
  if (!is_named(t.event, NamedKey::Up) && !is_named(t.event, NamedKey::Down)) return false;
  if (t.repeat) return true;
  if (const el::TxHandler press = input::handlers_of(n).on_press) press(t.rt.handler_states(), t.tx);
  return true;
}

bool activation(KeyTurn& t, std::uint32_t node) {
  const commit::FlatNode& n = t.rt.nodes[node];
  if (n.edit) return false;
  const bool enter = is_named(t.event, NamedKey::Enter) && focus::arrow_container(t.rt, node);
  if (!is_space(t.event) && !enter) return false;
  if (input::node_facts::interaction_of(n).keeps_arrows != 0 && !t.was_visible) {
    t.rt.key_state.focus.focus_visible = false;
    return true;
  }
  if (t.repeat || input::links::activate_focused_link(t.rt, node, t.tx)) return true;
  if (const el::TxHandler press = input::handlers_of(n).on_press) press(t.rt.handler_states(), t.tx);
  return true;
}

}  // namespace

bool widget_keys(KeyTurn& t) {
  const std::optional<std::uint32_t> node = t.focused();
  if (!node || !input::node_facts::takes_keys(t.rt.nodes[*node]) || !input::is_focusable(t.rt, *node)) return false;
  if (t.event.shift && !is_printable_text(t.event)) return false;
  const commit::FlatNode& n = t.rt.nodes[*node];
  const Outcome stepped = step_handler(t, n);
  if (stepped != Outcome::Pass) return stepped == Outcome::Taken;
  const std::optional<std::uint32_t> composite = n.edit ? std::nullopt : focus::composite_ancestor(t.rt.nodes, *node);
  if (composite) {
    if (composite_navigation(t, *node, *composite)) return true;
  } else if (combobox(t, n)) {
    return true;
  }
  return activation(t, *node);
}

}  // namespace kelp::keys
