#pragma once
// Accessibility roles: which role an element's role text and a few facts
// about the element give, and the printed name of each role.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::a11y::node {

enum class Role : std::uint8_t {
  cell, label, image, link, row, list_item, tree_item, list_box_option, menu_item, paragraph, check_box,
  radio_button, text_input, button, default_button, row_header, column_header, row_group, list, table, switch_,
  menu, multiline_text_input, search_input, password_input, alert, alert_dialog, article, banner, blockquote,
  canvas, code, combo_box, complementary, content_info, dialog, document, figure, form, grid, grid_cell, group,
  heading, list_box, log, main, menu_bar, menu_item_check_box, menu_item_radio, meter, navigation, note,
  progress_indicator, radio_group, region, scroll_view, search, slider, spin_button, splitter, status, tab,
  tab_list, tab_panel, timer, toolbar, tooltip, tree, tree_grid, window, text_run,
};

// What the role decision knows about an element besides its role text.
struct Facts {
  bool pressable = false;
  bool text_field = false;
  bool multi_line = false;
  bool secure = false;
  bool scrollable = false;
  bool modal = false;
  bool default_button = false;
  bool labelled = false;
  bool keyed = false;
  bool has_text = false;
  bool has_image = false;
};

// The role for a role text; none: the element gets no node of its own.
std::optional<Role> role_from_name(std::string_view role_text, const Facts& facts);

// The role's name in lower case with "-" before each inner capital: progress-indicator.
std::string role_name(Role role);

}  // namespace kelp::a11y::node
