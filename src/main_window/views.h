#pragma once
// The main window's views: the side rail, the search palette
// and the whole window. Each is a function of the
// `MainWindow` state; their handlers are closures over `MainWindow` bound by
// kelp's state adapter (`kelp::el::states::erase` checks the
// state's type identity before each call and stops the program with
// "handler registered for a different state type than the app's").

#include <vector>

#include "kelp/el/el.h"
#include "kelp_kit/theme/kit_theme.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

using El = kelp::el::El;

El rail_view(const MainWindow& w, const kelp_kit::KitTheme& theme);
El palette_search_trigger(const kelp_kit::KitTheme& theme);
El palette_hint(const kelp_kit::KitTheme& theme, std::vector<std::string> keys, std::string_view label);
// Appends the scrim and the wrap while the palette is open.
void palette_view(const MainWindow& w, const kelp_kit::KitTheme& theme, std::vector<El>& layers);
// The whole window: the kit root holding the main root and the floating layers.
El main_window_view(MainWindow& w, bool system_dark);

// The window's key hook: `MainWindow::on_key` for the keys that no focused
// element took.
bool main_window_key(kelp::el::StateRef state, const KeyEvent& key, Tx& tx);

// The window's focus hook: `MainWindow::on_focus`.
void main_window_focus(kelp::el::StateRef state, bool focused, Tx& tx);

// The window's sizes: the initial size, the minimum, and the scenes' size.
inline constexpr float kMainWidth = 1180, kMainHeight = 800;
inline constexpr float kMainMinWidth = 960, kMainMinHeight = 640;

}  // namespace talvo::main_window
