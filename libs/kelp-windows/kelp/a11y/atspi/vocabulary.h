#pragma once
// The words of the AT-SPI protocol that a node is told in: its role number,
// its state set (two 32-bit words) and the names that state changes carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kelp/a11y/actions.h"
#include "kelp/a11y/node.h"

namespace kelp::a11y::atspi {

// Role numbers of the protocol that kelp's roles use.
enum class AtspiRole : std::uint32_t {
  alert = 2, canvas = 6, check_box = 7, check_menu_item = 8, column_header = 10, combo_box = 11, dialog = 16,
  frame = 23, image = 27, label = 29, list = 31, list_item = 32, menu = 33, menu_bar = 34, menu_item = 35,
  page_tab = 37, page_tab_list = 38, panel = 39, password_text = 40, progress_bar = 42, push_button = 43,
  radio_button = 44, radio_menu_item = 45, row_header = 47, scroll_pane = 49, separator = 50, slider = 51,
  spin_button = 52, status_bar = 54, table = 55, table_cell = 56, toggle_button = 62, tool_bar = 63,
  tool_tip = 64, tree = 65, tree_table = 66, paragraph = 73, application = 75, entry = 79, document_frame = 82,
  heading = 83, section = 85, form = 87, link = 88, table_row = 90, tree_item = 91, comment = 97, list_box = 98,
  grouping = 99, notification = 101, level_bar = 103, block_quote = 105, article = 109, landmark = 110, log = 111,
  timer = 115, static_ = 116,
};

AtspiRole atspi_role(node::Role role);

// State numbers of the protocol.
enum class State : std::uint32_t {
  active = 1, checked = 4, collapsed = 5, editable = 7, enabled = 8, expandable = 9, expanded = 10,
  focusable = 11, focused = 12, modal = 16, multi_line = 17, selectable = 22, selected = 23, sensitive = 24,
  showing = 25, single_line = 26, visible = 30, indeterminate = 32, checkable = 41, read_only = 43,
};

// The name a state change carries: "focused", "multi-line".
std::string_view state_name(State state);

using StateSet = std::array<std::uint32_t, 2>;
inline bool has(const StateSet& set, State s) {
  const auto n = static_cast<std::uint32_t>(s);
  return (set[n / 32] & (1u << (n % 32))) != 0;
}

// The states of a node; `focused` is the tree's focus.
StateSet states_of(const node::Node& node, bool focused);
// Every state either set has, in number order, for walking two sets.
inline constexpr std::array kStates = {
    State::active,    State::checked,  State::collapsed,  State::editable,   State::enabled,
    State::expandable, State::expanded, State::focusable, State::focused,    State::modal,
    State::multi_line, State::selectable, State::selected, State::sensitive, State::showing,
    State::single_line, State::visible, State::indeterminate, State::checkable, State::read_only,
};

// The actions a node offers through the Action interface: those that need no
// data, in the node's bit order, with the names the protocol lists them by.
struct OfferedAction {
  actions::Kind kind;
  std::string_view name;
};
std::optional<OfferedAction> offered(node::Action action);

}  // namespace kelp::a11y::atspi
