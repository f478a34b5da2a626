#pragma once
// The setup flow's views: the setup view that replaces the rail and the page
// while setup runs, its step bodies, the two cards that lead into it (the
// Settings row and the Transcripts feed's card) and the small pieces they are
// built from. Every builder reads the state and returns an element; only the
// buttons carry handlers, and those call `MainWindow`'s setup operations.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/theme/kit_theme.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

using El = kelp::el::El;

// Floating parts (an open microphone menu) go to `layers`.
El setup_view(const MainWindow& w, const kelp_kit::KitTheme& theme, std::vector<El>& layers);
El setup_microphone_step(const MainWindow& w, const kelp_kit::KitTheme& theme, std::vector<El>& layers);
El setup_shortcut_step(const MainWindow& w, const kelp_kit::KitTheme& theme);
El setup_try_it_step(const MainWindow& w, const kelp_kit::KitTheme& theme);

// The Settings page's "Setup" row and the Transcripts feed's setup card
// (absent when there is nothing to show).
El setup_card(const MainWindow& w, const kelp_kit::KitTheme& theme);
std::optional<El> setup_status_view(const MainWindow& w, const kelp_kit::KitTheme& theme);

// Pieces.
El setup_step_box(const kelp_kit::KitTheme& theme);
El setup_status_line(std::string_view text, kelp_kit::Color dot, kelp_kit::Color text_color,
                     const kelp_kit::KitTheme& theme);
El setup_progress_row(std::string_view title, std::string_view text, const kelp_kit::KitTheme& theme);
El setup_hint_card(std::string_view label, std::string_view heading, std::string_view text,
                   const kelp_kit::KitTheme& theme);
enum class CheckRowState : std::uint8_t { Pending = 0, Active = 1, Stopped = 2, Done = 3, Failed = 4 };
struct StepState {
  CheckRowState state = CheckRowState::Pending;
  std::string text;
};
El setup_check_row(int n, std::string_view label, const StepState& state, std::optional<El> trailing,
                   const kelp_kit::KitTheme& theme);
El setup_shortcut_field(const kelp_kit::KitTheme& theme, kelp_kit::Color border, El content);

// The key cap labels of a shortcut: "Ctrl", "Alt", "Shift", "Super", then the key's name.
std::vector<std::string> shortcut_labels(const shortcut::Shortcut& s);

// A kit button of the setup view: `kind` and `size` as the kit numbers them.
El setup_button(std::string_view key, std::string_view label, kelp_kit::ButtonKind kind, std::uint8_t size,
                bool enabled, void (*press)(MainWindow&), const kelp_kit::KitTheme& theme,
                const kelp_kit::KitIcon* icon = nullptr);

// The colour roles the setup views name.
kelp_kit::Color done_color(const kelp_kit::KitTheme& t);
kelp_kit::Color mark_fill(const kelp_kit::KitTheme& t);

}  // namespace talvo::main_window
