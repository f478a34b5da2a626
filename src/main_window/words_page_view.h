#pragma once
// The Words page: its header and tabs, the guard over unsaved spellings, and
// the Spellings tab (the account's dictionary) or the Spoken tab (the
// transcript formatting switches).

#include "main_window/blocks.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

El words_page(const MainWindow& w, const KitTheme& t);

}  // namespace talvo::main_window
