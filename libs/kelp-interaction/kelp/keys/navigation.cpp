// Stage 11 of the key dispatch: Tab traversal over the Tab order and the
// links of a text, Escape on an open modal, and the widget keys.

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/keys/tab_order.h"
#include "kelp/keys/turn.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {
namespace {

std::size_t link_count(const commit::FlatNode& n) { return n.text ? n.text->links.size() : 0; }

// Tab through the links of the focused text before leaving it.
bool step_link(KeyTurn& t) {
  // A focused link is stepped only while some node has the focus; without either, Tab goes
  // straight on to the stops.
  const std::optional<std::uint32_t> node = t.focused();
  std::optional<std::uint32_t>& link = t.rt.key_state.focus.focused_link;
  if (!node || !link) return false;
  const std::size_t count = link_count(t.rt.nodes[*node]);
  // With three links, Tab goes from index 0 to 1 to 2; at 2 the call returns false and the
  // traversal leaves the text.
  if (!t.event.shift && *link + 1 < count) {
    ++*link;
    return true;
  }
  // An index at or past the count matches no link of this text, so Shift+Tab leaves the text
  // instead of stepping back.
  if (t.event.shift && *link > 0 && *link < count) {
    --*link;
    return true;
  }
  return false;
}

std::size_t next_stop(const KeyTurn& t, const std::vector<std::uint32_t>& order) {
  const std::size_t n = order.size();
  const auto at = std::find_if(order.begin(), order.end(), [&](std::uint32_t i) {
    return t.rt.focused_key && t.rt.nodes[i].key_path == *t.rt.focused_key;
  });
  if (at == order.end()) return t.event.shift ? n - 1 : 0;
  const std::size_t p = static_cast<std::size_t>(at - order.begin());
  // Adding n first keeps the unsigned subtraction from wrapping: with four stops, Shift+Tab from 0
  // gives (0 + 4 - 1) % 4 = 3.
  return t.event.shift ? (p + n - 1) % n : (p + 1) % n;
}

bool tab_traversal(KeyTurn& t) {
  if (step_link(t)) return true;
  std::vector<std::uint32_t> order = focus::tab_order(t.rt);
  const auto& keep = t.rt.key_state.keep_composite_items;
  if (!keep[0] && !keep[1]) focus::drop_composite_items(order, t.rt);
  // Must come before next_stop, which takes a remainder by the order's size. An open modal
  // consumes Tab even with nowhere to go.
  if (order.empty()) return t.rt.key_state.focus.active_modal.has_value();
  const commit::FlatNode& target = t.rt.nodes[order[next_stop(t, order)]];
  focus::set_focus(t.rt, target.key_path, true);
  t.tx.reveal(target.key_path);
  const std::size_t links = link_count(target);
  // Shift+Tab enters a text from its end: with three links it lands on index 2 and walks back from
  // there.
  if (links > 0) t.rt.key_state.focus.focused_link = static_cast<std::uint32_t>(t.event.shift ? links - 1 : 0);
  return true;
}

bool modal_escape(KeyTurn& t) {
  // Dereferenced below without a check: navigate calls this only while a modal is active.
  const std::optional<std::uint32_t> modal = t.rt.key_state.focus.active_modal;
  // A held Escape is consumed but neither clears the focus nor runs the dismiss handler again.
  if (t.repeat) return true;
  focus::set_focus(t.rt, std::nullopt, t.rt.key_state.focus.focus_visible);
  const auto& dismiss = input::handlers_of(input::node_facts::node_at(t.rt.nodes, *modal)).on_dismiss;
  if (dismiss && dismiss->fn) {
    const el::TxHandler fn = dismiss->fn;  // kept while it runs
    fn(t.rt.handler_states(), t.tx);
  }
  return true;
}

}  // namespace

bool navigate(KeyTurn& t) {
  if (is_named(t.event, el::NamedKey::Tab)) return tab_traversal(t);
  if (is_named(t.event, el::NamedKey::Escape) && t.rt.key_state.focus.active_modal) return modal_escape(t);
  return widget_keys(t);
}

}  // namespace kelp::keys
