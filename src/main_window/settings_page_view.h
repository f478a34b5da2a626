#pragma once
// The Settings page: the shortcut and the microphone, the cue sounds,
// history, and the theme, update channel, version and setup entry.

#include <vector>

#include "main_window/blocks.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

El settings_page(const MainWindow& w, const KitTheme& theme, std::vector<El>& layers);
// The microphone control, also for the setup flow's microphone step; its
// open menu goes to `layers`.
El microphone_picker(const MainWindow& w, bool enabled, bool wide, const KitTheme& theme, std::vector<El>& layers);
// "<name> is not connected. Connect it, or choose another microphone." when
// the chosen microphone is missing from a loaded list.
std::optional<std::string> missing_microphone_note(const MainWindow& w);

}  // namespace talvo::main_window
