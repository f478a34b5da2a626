#pragma once
// Page building blocks: plain element builders the pages, the
// rail, the palette and the dialogs share. None keeps state or registers
// handlers; interactive parts come in as finished elements.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp_kit/theme/kit_theme.h"

namespace talvo::main_window {

using El = kelp::el::El;
using kelp_kit::KitTheme;
using kelp_kit::TextStyle;

// Three colours of the kit theme taken together: an error, warning or success tone.
struct Tone {
  kelp_kit::Color fill, text, border;
};
Tone error_tone(const KitTheme& theme);
Tone warning_tone(const KitTheme& theme);
Tone success_tone(const KitTheme& theme);

El page_header(std::string_view title, std::optional<std::string> description, const KitTheme& theme);
// A heading over a card of `rows`; the card is keyed by the title, the key
// the search palette reveals.
El settings_section(std::string_view title, std::vector<El> rows, const KitTheme& theme);
El settings_card(std::string key, std::vector<El> rows, const KitTheme& theme);
El note_text(std::string_view text, kelp_kit::Color color, const TextStyle& style);
El styled_text(std::string_view text, const TextStyle& style, kelp_kit::Color color);
El tinted_icon(const kelp_kit::KitIcon& icon, float size, kelp_kit::Color color);
El callout(std::string_view text, const Tone& tone, const TextStyle& style);
El setting_row(std::string_view title, std::optional<std::string> description, std::optional<std::string> caveat,
               El control, const KitTheme& theme);
// A setting row that lets its control, and a note appended after it, move to
// lines of their own when they do not fit beside the text (16 between columns,
// 8 between lines). A 100 %-wide note always takes a line of its own.
El wrapping(El setting_row);
// Key caps; a set flag draws its key pressed, all set draws the success tone.
El shortcut_keys(const std::vector<std::string>& labels, const std::vector<bool>& held, const KitTheme& theme);
El shortcut_hint(std::string_view letter, const KitTheme& theme);
El app_mark(const KitTheme& theme);

// The element with a tooltip: the bubble shown while the pointer rests on it,
// which assistive technology reads as its description.
El with_tooltip(El el, std::string text);

// A text whose every line is centred in its box.
El centred(El text);

// A text style of the given size, weight and line height.
TextStyle text_style(float size, float weight, float line_height);

}  // namespace talvo::main_window
