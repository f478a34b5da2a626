/*
 * Turns an element's role text and facts into an optional role, and a role into its printed name.
 * role_from_name is an ordered chain in which the first match wins: real text fields, then texts
 * whose outcome hangs on the facts, then the two fixed tables, and finally a fallback that looks
 * at the facts alone. An empty result means the element gets no node. Everything is computed from
 * constant tables and the arguments, so calls share no state and need no order.
 */
#include "kelp/a11y/role.h"

#include <array>
#include <utility>

namespace kelp::a11y::node {
namespace {

using enum Role;

// The library's role names, in the order of the enumeration.
constexpr std::array<std::string_view, static_cast<std::size_t>(text_run) + 1> kNames = {
    "Cell", "Label", "Image", "Link", "Row", "ListItem", "TreeItem", "ListBoxOption", "MenuItem", "Paragraph",
    "CheckBox", "RadioButton", "TextInput", "Button", "DefaultButton", "RowHeader", "ColumnHeader", "RowGroup",
    "List", "Table", "Switch", "Menu", "MultilineTextInput", "SearchInput", "PasswordInput", "Alert", "AlertDialog",
    "Article", "Banner", "Blockquote", "Canvas", "Code", "ComboBox", "Complementary", "ContentInfo", "Dialog",
    "Document", "Figure", "Form", "Grid", "GridCell", "Group", "Heading", "ListBox", "Log", "Main", "MenuBar",
    "MenuItemCheckBox", "MenuItemRadio", "Meter", "Navigation", "Note", "ProgressIndicator", "RadioGroup", "Region",
    "ScrollView", "Search", "Slider", "SpinButton", "Splitter", "Status", "Tab", "TabList", "TabPanel", "Timer",
    "Toolbar", "Tooltip", "Tree", "TreeGrid", "Window", "TextRun",
};

// Role texts that map to one role whatever the facts say.
constexpr std::array<std::pair<std::string_view, Role>, 62> kFixed = {{
    {"img", image}, {"image", image}, {"text", label}, {"mark", label}, {"label", label}, {"link", link},
    {"row", row}, {"tab", tab}, {"log", log}, {"list", list}, {"sidebar-list", list}, {"tree", tree},
    {"grid", grid}, {"cell", cell}, {"menu", menu}, {"note", note}, {"main", main}, {"form", form},
    {"code", code}, {"radio", radio_button}, {"segment", radio_button}, {"table", table}, {"alert", alert},
    {"timer", timer}, {"meter", meter}, {"switch", switch_}, {"slider", slider}, {"canvas", canvas},
    {"option", list_box_option}, {"dialog", dialog}, {"alertdialog", alert_dialog}, {"status", status},
    {"region", region}, {"window", window}, {"banner", banner}, {"search", search}, {"figure", figure},
    {"heading", heading}, {"section-header", heading}, {"listbox", list_box}, {"menubar", menu_bar},
    {"tablist", tab_list}, {"tooltip", tooltip}, {"toolbar", toolbar}, {"article", article},
    {"checkbox", check_box}, {"listitem", list_item}, {"treeitem", tree_item}, {"treegrid", tree_grid},
    {"rowgroup", row_group}, {"gridcell", grid_cell}, {"menuitem", menu_item},
    {"menuitemcheckbox", menu_item_check_box}, {"menuitemradio", menu_item_radio}, {"tabpanel", tab_panel},
    {"combobox", combo_box}, {"document", document}, {"segmented", radio_group}, {"radiogroup", radio_group},
    {"paragraph", paragraph}, {"rowheader", row_header}, {"columnheader", column_header},
}};
// Searched after kFixed. No text appears in both tables, so the order of the two searches does not
// affect the result. The count in the type must equal the number of rows: a spare slot would be
// value-initialized and pair an empty name with the enumerator of value 0.
constexpr std::array<std::pair<std::string_view, Role>, 6> kFixedMore = {{
    {"spinbutton", spin_button}, {"navigation", navigation}, {"blockquote", blockquote},
    {"progressbar", progress_indicator}, {"contentinfo", content_info}, {"complementary", complementary},
}};

// Linear search by exact, case-sensitive comparison, so "IMG" does not match "img" and ends up in
// fallback().
std::optional<Role> fixed(std::string_view text) {
  for (const auto& [name, role] : kFixed) {
    if (name == text) return role;
  }
  for (const auto& [name, role] : kFixedMore) {
    if (name == text) return role;
  }
  return std::nullopt;
}

// The secure flag outranks everything else, so a secure "searchbox" is still a password input.
// Apart from "searchbox" the text is ignored: a text field that calls itself "button" becomes a
// plain or multiline text input.
Role text_field_role(std::string_view text, const Facts& f) {
  if (f.secure) return password_input;
  if (text == "searchbox") return search_input;
  return f.multi_line ? multiline_text_input : text_input;
}

// The order of the tests is the rule: a group that is modal, pressable and the default button is a
// dialog, while the same facts under an unlisted text give a plain button in fallback().
std::optional<Role> group_rule(const Facts& f) {
  if (f.modal) return dialog;
  if (f.pressable) return f.default_button ? default_button : button;
  if (f.scrollable) return scroll_view;
  if (f.has_text) return label;
  // An image or a bare container counts only if it has a key or a label; otherwise it gets no
  // node.
  if (f.has_image) return f.keyed || f.labelled ? std::optional<Role>(image) : std::nullopt;
  return f.keyed || f.labelled ? std::optional<Role>(group) : std::nullopt;
}

// The rule for role texts nobody listed: the press comes before the modal marker.
Role fallback(const Facts& f) {
  // default_button is not consulted here, unlike in group_rule().
  if (f.pressable) return button;
  if (f.modal) return dialog;
  if (f.scrollable) return scroll_view;
  if (f.has_text) return label;
  if (f.has_image && (f.keyed || f.labelled)) return image;
  return group;
}

}  // namespace

// The facts-dependent texts are tested before fixed(), and fallback() comes last because it
// accepts whatever reaches it.
std::optional<Role> role_from_name(std::string_view text, const Facts& f) {
  // Must stay first: it lets an editable field keep a text role even when its text is "none", and
  // it means the "textbox" test below sees only elements that are not text fields.
  if (f.text_field) return text_field_role(text, f);
  if (text == "none" || text == "presentation") return std::nullopt;
  if (text == "group") return group_rule(f);
  if (text == "icon") return f.keyed || f.labelled ? std::optional<Role>(image) : std::nullopt;
  if (text == "button" || text == "toggle" || text == "swatch" || text == "sidebar-toggle") {
    return f.default_button ? default_button : button;
  }
  if (text == "textbox" || text == "searchbox") return f.keyed ? std::optional<Role>(group) : std::nullopt;
  if (text == "separator" || text == "sidebar-grip") return f.pressable ? std::optional<Role>(splitter) : std::nullopt;
  if (const std::optional<Role> r = fixed(text)) return r;
  // Unlisted texts end here and get a node in every case, a group at the least.
  return fallback(f);
}

// The enumerator's value is the index into kNames, so a role added or moved in the enumeration
// needs the same change in that table. MenuItemCheckBox becomes "menu-item-check-box".
std::string role_name(Role role) {
  const std::string_view name = kNames[static_cast<std::size_t>(role)];
  std::string out;
  out.reserve(name.size() + 4);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      // The first capital gets no hyphen, so "Button" gives "button" and not "-button".
      if (i > 0) out += '-';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kelp::a11y::node
