/*
 * Translates kelp's nodes into AT-SPI terms, keeping no state of its own. The role switch turns a
 * role into the protocol's number, and states_of builds the two-word set from the node's fields
 * plus the focus flag that its caller supplies. That set shares its bit layout with has() in the
 * header, so sets can be compared state by state over kStates and each difference named through
 * state_name. The action switch decides which actions can be offered without data, and under what
 * name.
 */
#include "kelp/a11y/atspi/vocabulary.h"

namespace kelp::a11y::atspi {

using node::Role;

// Several roles may share one number, so the mapping cannot be reversed: cell and grid_cell both
// become 56. The switch has no default, which lets a compiler that checks enum switches warn when
// a new role has no case.
AtspiRole atspi_role(Role role) {
  switch (role) {
    case Role::cell: case Role::grid_cell: return AtspiRole::table_cell;
    case Role::label: return AtspiRole::label;
    case Role::image: return AtspiRole::image;
    case Role::link: return AtspiRole::link;
    case Role::row: return AtspiRole::table_row;
    case Role::list_item: case Role::list_box_option: return AtspiRole::list_item;
    case Role::tree_item: return AtspiRole::tree_item;
    case Role::menu_item: return AtspiRole::menu_item;
    case Role::paragraph: return AtspiRole::paragraph;
    case Role::check_box: return AtspiRole::check_box;
    case Role::radio_button: return AtspiRole::radio_button;
    // The three share 79; what still tells a multi-line field apart is the multi_line state that
    // states_of sets.
    case Role::text_input: case Role::multiline_text_input: case Role::search_input: return AtspiRole::entry;
    case Role::password_input: return AtspiRole::password_text;
    case Role::button: case Role::default_button: return AtspiRole::push_button;
    case Role::row_header: return AtspiRole::row_header;
    case Role::column_header: return AtspiRole::column_header;
    case Role::row_group: case Role::radio_group: return AtspiRole::grouping;
    case Role::list: return AtspiRole::list;
    case Role::table: case Role::grid: return AtspiRole::table;
    case Role::switch_: return AtspiRole::toggle_button;
    case Role::menu: return AtspiRole::menu;
    // The words cross over here: kelp's alert becomes notification (101), while the protocol's
    // alert (2) is kept for alert_dialog on the next line.
    case Role::alert: return AtspiRole::notification;
    case Role::alert_dialog: return AtspiRole::alert;
    case Role::article: return AtspiRole::article;
    // Seven page regions fold into landmark (110), so the number alone no longer says which of
    // them a node was.
    case Role::banner: case Role::complementary: case Role::content_info: case Role::main: case Role::navigation:
    case Role::region: case Role::search: return AtspiRole::landmark;
    case Role::blockquote: return AtspiRole::block_quote;
    case Role::canvas: return AtspiRole::canvas;
    case Role::code: return AtspiRole::section;
    case Role::combo_box: return AtspiRole::combo_box;
    case Role::dialog: return AtspiRole::dialog;
    case Role::document: return AtspiRole::document_frame;
    case Role::figure: case Role::group: case Role::tab_panel: return AtspiRole::panel;
    case Role::form: return AtspiRole::form;
    case Role::heading: return AtspiRole::heading;
    case Role::list_box: return AtspiRole::list_box;
    case Role::log: return AtspiRole::log;
    case Role::menu_bar: return AtspiRole::menu_bar;
    case Role::menu_item_check_box: return AtspiRole::check_menu_item;
    case Role::menu_item_radio: return AtspiRole::radio_menu_item;
    case Role::meter: return AtspiRole::level_bar;
    case Role::note: return AtspiRole::comment;
    case Role::progress_indicator: return AtspiRole::progress_bar;
    case Role::scroll_view: return AtspiRole::scroll_pane;
    case Role::slider: return AtspiRole::slider;
    case Role::spin_button: return AtspiRole::spin_button;
    case Role::splitter: return AtspiRole::separator;
    case Role::status: return AtspiRole::status_bar;
    case Role::tab: return AtspiRole::page_tab;
    case Role::tab_list: return AtspiRole::page_tab_list;
    case Role::timer: return AtspiRole::timer;
    case Role::toolbar: return AtspiRole::tool_bar;
    case Role::tooltip: return AtspiRole::tool_tip;
    case Role::tree: return AtspiRole::tree;
    case Role::tree_grid: return AtspiRole::tree_table;
    case Role::window: return AtspiRole::frame;
    case Role::text_run: return AtspiRole::static_;
  }
  // Reached only by a role without a case above, which is then told as a plain panel.
  return AtspiRole::panel;
}

// The names are spelled with hyphens where the enumerators have underscores. They are string
// literals, so the returned view stays valid for the whole run.
std::string_view state_name(State state) {
  switch (state) {
    case State::active: return "active";
    case State::checked: return "checked";
    case State::collapsed: return "collapsed";
    case State::editable: return "editable";
    case State::enabled: return "enabled";
    case State::expandable: return "expandable";
    case State::expanded: return "expanded";
    case State::focusable: return "focusable";
    case State::focused: return "focused";
    case State::modal: return "modal";
    case State::multi_line: return "multi-line";
    case State::selectable: return "selectable";
    case State::selected: return "selected";
    case State::sensitive: return "sensitive";
    case State::showing: return "showing";
    case State::single_line: return "single-line";
    case State::visible: return "visible";
    case State::indeterminate: return "indeterminate";
    case State::checkable: return "checkable";
    case State::read_only: return "read-only";
  }
  return "";
}

namespace {
// The quotient picks the word and the remainder the bit: checkable is 41, so it lands in word 1,
// bit 9. A state number must stay below 64, as the set has two words and the index is not checked;
// the largest in use is 43.
void set(StateSet& set, State s) {
  const auto n = static_cast<std::uint32_t>(s);
  set[n / 32] |= 1u << (n % 32);
}

bool is_text_input(Role role) {
  return role == Role::text_input || role == Role::multiline_text_input || role == Role::search_input ||
         role == Role::password_input;
}
}  // namespace

// An enabled, focusable button without focus gets visible (30), showing (25), sensitive (24),
// focusable (11) and enabled (8), which makes the first word 0x43000900 and the second 0.
StateSet states_of(const node::Node& node, bool focused) {
  StateSet out{0, 0};
  set(out, State::visible);
  set(out, State::showing);
  // The two states go together: a disabled node loses both.
  if (!node.disabled) {
    set(out, State::enabled);
    set(out, State::sensitive);
  }
  if (node.role == Role::window) set(out, State::active);
  if (node.has(node::Action::focus)) set(out, State::focusable);
  if (focused) set(out, State::focused);
  if (node.modal) set(out, State::modal);
  if (node.read_only) set(out, State::read_only);
  if (is_text_input(node.role)) {
    // A field that is read-only or disabled still reports whether it has one line or many; it only
    // loses editable.
    if (!node.read_only && !node.disabled) set(out, State::editable);
    set(out, node.role == Role::multiline_text_input ? State::multi_line : State::single_line);
  }
  // The optional has three readings: absent means the node cannot expand and gets neither state,
  // false gives expandable with collapsed, true gives expandable with expanded.
  if (node.expanded) {
    set(out, State::expandable);
    set(out, *node.expanded ? State::expanded : State::collapsed);
  }
  if (node.selected) {
    set(out, State::selectable);
    // The star matters: the outer test asks whether the node can be selected at all, this one
    // whether it is.
    if (*node.selected) set(out, State::selected);
  }
  if (node.toggled) {
    set(out, State::checkable);
    // A mixed node is checkable and indeterminate but not checked, which sets bits 9 and 0 of the
    // second word (0x201). An off node gets checkable alone.
    if (*node.toggled == node::Toggled::on) set(out, State::checked);
    if (*node.toggled == node::Toggled::mixed) set(out, State::indeterminate);
  }
  return out;
}

// None means the action is not to be listed. The names differ from the words of the JSON dump:
// show_context_menu is "showContextMenu" here and "context-menu" there.
std::optional<OfferedAction> offered(node::Action action) {
  using A = node::Action;
  using K = actions::Kind;
  switch (action) {
    case A::click: return OfferedAction{K::click, "click"};
    case A::focus: return OfferedAction{K::focus, "focus"};
    case A::show_context_menu: return OfferedAction{K::show_context_menu, "showContextMenu"};
    case A::expand: return OfferedAction{K::expand, "expand"};
    case A::collapse: return OfferedAction{K::collapse, "collapse"};
    case A::increment: return OfferedAction{K::increment, "increment"};
    case A::decrement: return OfferedAction{K::decrement, "decrement"};
    case A::scroll_into_view: return OfferedAction{K::scroll_into_view, "scrollIntoView"};
    case A::scroll_up: return OfferedAction{K::scroll_up, "scrollUp"};
    case A::scroll_down: return OfferedAction{K::scroll_down, "scrollDown"};
    case A::scroll_left: return OfferedAction{K::scroll_left, "scrollLeft"};
    case A::scroll_right: return OfferedAction{K::scroll_right, "scrollRight"};
    // These need data, which the Action interface cannot carry; other
    // interfaces ask for them.
    case A::set_value: case A::replace_selected_text: case A::set_text_selection: case A::set_scroll_offset:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kelp::a11y::atspi
