#pragma once
// The gallery's building blocks: a titled section and the fixed slots the
// controls stand in, and the names of the control states.

#include <string>
#include <string_view>
#include <vector>

#include "kelp_kit/controls/shared.h"

namespace kelp_kit::gallery {

// The states every control takes, in the order the gallery shows them.
inline constexpr ControlState ALL_STATES[] = {ControlState::Normal, ControlState::Hover, ControlState::Pressed,
                                              ControlState::Focus, ControlState::Disabled};

// "normal", "hover", "pressed", "focus", "disabled": the word a key is made of.
std::string_view state_word(ControlState state);

// A column keyed `key`, `width` points wide: the title above the rows, which
// stand `row_gap` points apart (tables of fixed slots set none).
El section(std::string key, std::string_view title, float width, std::vector<El> rows, const KitTheme& theme,
           float row_gap = 8);

// A row `width` x `height` points holding `control` at its left, centred across.
El slot(El control, float width, float height);

// A row of the slots, keyed `key`.
El slot_row(std::string key, std::vector<El> slots);

// A small text naming a column or a row of a table of states.
El heading(std::string_view text, float width, float height, const KitTheme& theme);

}  // namespace kelp_kit::gallery
