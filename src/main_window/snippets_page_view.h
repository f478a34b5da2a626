#pragma once
// The Snippets page: a placeholder while signed out, signing in, loading or
// empty, else the list of the account's snippets beside the editor of one.

#include "kelp/el/el.h"
#include "kelp_kit/theme/kit_theme.h"
#include "main_window/main_window.h"

namespace talvo::main_window {

kelp::el::El snippets_page(const MainWindow& w, const kelp_kit::KitTheme& theme);

}  // namespace talvo::main_window
