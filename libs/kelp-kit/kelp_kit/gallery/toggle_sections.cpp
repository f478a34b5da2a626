/*
 * Builds the sections for checkboxes, switches, radio groups and key hints. Checkboxes and
 * switches are driven by constant tables: a loop turns a table row into a control, keys it and
 * puts it in a slot of fixed size. Radio groups and key hints have few looks and are written out
 * one by one. A new checkbox or switch look needs only a table row with its own key.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp_kit/controls/checkbox.h"
#include "kelp_kit/controls/key_hint.h"
#include "kelp_kit/controls/radio_group.h"
#include "kelp_kit/controls/toggle_switch.h"
#include "kelp_kit/gallery/gallery_cells.h"
#include "kelp_kit/gallery/gallery_sections.h"

namespace kelp_kit::gallery {

namespace {

constexpr float TOGGLE_SECTION_WIDTH = 144;
// The slots touch, as both sections pass a row gap of 0. With seven rows in either table the
// columns are 7 * 28 = 196 points high and line up with each other.
constexpr float TOGGLE_ROW_HEIGHT = 28;

// The table below fills this by position and leaves off trailing defaults, so a member added
// anywhere but at the end shifts the meaning of the existing rows.
struct CheckboxLook {
  const char* key;
  const char* label;
  bool checked = false;
  bool mixed = false;
  ControlState state = ControlState::Normal;
};

constexpr CheckboxLook GALLERY_CHECKBOXES[] = {
    {"checkbox-off", "Off"},
    {"checkbox-on", "On", true},
    {"checkbox-mixed", "Mixed", false, true},
    {"checkbox-hover", "Hover", false, false, ControlState::Hover},
    {"checkbox-focus", "Focus", true, false, ControlState::Focus},
    {"checkbox-disabled", "Disabled", false, false, ControlState::Disabled},
    {"checkbox-disabled-on", "Disabled on", true, false, ControlState::Disabled},
};

// In this struct `compact` comes before `mono`, while the configuration in switch_section names
// `mono` first. The table goes by the order here: true, false, true means on, not compact, mono.
struct SwitchLook {
  const char* key;
  const char* label;
  bool on = false;
  bool compact = false;
  bool mono = false;
  ControlState state = ControlState::Normal;
};

constexpr SwitchLook GALLERY_SWITCHES[] = {
    {"switch-off", "Off"},
    {"switch-on", "On", true},
    {"switch-hover", "Hover", false, false, false, ControlState::Hover},
    {"switch-focus", "Focus", true, false, false, ControlState::Focus},
    {"switch-disabled", "Disabled", true, false, false, ControlState::Disabled},
    {"switch-compact", "Compact", true, true},
    {"switch-mono", "Mono", true, false, true},
};

}  // namespace

El checkbox_section(const KitTheme& theme) {
  std::vector<El> rows;
  for (const CheckboxLook& c : GALLERY_CHECKBOXES) {
    // The dash is passed only for the mixed look. The others pass a null icon and leave the mark
    // to the checkbox.
    El box = Checkbox::view({.label = c.label,
                             .icon = c.mixed ? theme.icons.icon_dash : nullptr,
                             .checked = c.checked,
                             .mixed = c.mixed,
                             .state = c.state},
                            theme)
                 .key(c.key);
    rows.push_back(slot(std::move(box), TOGGLE_SECTION_WIDTH, TOGGLE_ROW_HEIGHT));
  }
  return section("checkboxes", "Checkbox", TOGGLE_SECTION_WIDTH, std::move(rows), theme, 0);
}

El switch_section(const KitTheme& theme) {
  std::vector<El> rows;
  for (const SwitchLook& s : GALLERY_SWITCHES) {
    El toggle = Switch::view({.label = s.label, .on = s.on, .mono = s.mono, .compact = s.compact, .state = s.state}, theme)
                    .key(s.key);
    rows.push_back(slot(std::move(toggle), TOGGLE_SECTION_WIDTH, TOGGLE_ROW_HEIGHT));
  }
  return section("switches", "Switch", TOGGLE_SECTION_WIDTH, std::move(rows), theme, 0);
}

El radio_section(const KitTheme& theme) {
  constexpr float width = 240;
  // `states` belongs to the options by position and needn't be as long as they are: the calls
  // below pass none, three and two states for three options. `selected` counts from zero, and
  // std::nullopt selects nothing.
  const auto group = [&](std::string key, std::optional<std::size_t> selected, std::vector<ControlState> states) {
    return RadioGroup::view({.selected = selected,
                             .options = {"Day", "Week", "Month"},
                             .item_states = std::move(states),
                             .label = "Range",
                             .width = radio_width::Fixed{width},
                             // Segments that take a modifier show the runtime's live hover and press.
                             .on_select = [](std::size_t) -> ElementModifier { return [](El el) { return el; }; }},
                            theme)
        .key(std::move(key));
  };
  std::vector<El> rows;
  // Index 1 is "Week", the middle option.
  rows.push_back(group("radio-chosen", 1, {}));
  // "Day" is both selected and focused here, while the other two options show hover and press.
  rows.push_back(group("radio-states", 0, {ControlState::Focus, ControlState::Hover, ControlState::Pressed}));
  // Nothing is selected, "Week" is disabled and "Month" gets no state from the list.
  rows.push_back(group("radio-disabled", std::nullopt, {ControlState::Normal, ControlState::Disabled}));
  return section("radio-groups", "Radio group", width, std::move(rows), theme);
}

// The keys are passed as separate strings, so a chord is a list of two. The last row has a single
// key and turns on the plain look.
El key_hint_section(const KitTheme& theme) {
  std::vector<El> rows;
  rows.push_back(hint_text({.keys = {"Ctrl", "k"}}, theme).key("hint-filled"));
  rows.push_back(hint_text({.keys = {"Shift", "Enter"}}, theme).key("hint-chord"));
  rows.push_back(hint_text({.keys = {"Esc"}, .plain = true}, theme).key("hint-plain"));
  return section("key-hints", "Key hint", 112, std::move(rows), theme);
}

}  // namespace kelp_kit::gallery
