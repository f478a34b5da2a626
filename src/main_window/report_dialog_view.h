#pragma once
// The report dialog's view: the confirmation card after a send and the
// dialog itself, appended to the page's overlays.

#include <cstdint>
#include <vector>

#include "main_window/blocks.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

void report_dialog(const MainWindow& w, const KitTheme& theme, std::vector<El>& overlays);
El report_reason_button(std::uint8_t index, std::uint8_t chosen, const KitTheme& theme);

}  // namespace talvo::main_window
