#pragma once
// Labels of kit buttons that show more than a text: the button calls the
// builder with its own label style and colour, so the content follows the
// button's size, kind and state like a text label does.

#include "kelp_kit/controls/button.h"

namespace talvo::main_window {

// A 9-pt stop square in `square` (whatever colour the button passes) and "Stop check".
kelp_kit::ButtonContent stop_check_label(kelp_kit::Color square);
// The plus icon and "Add snippet", both in the button's label colour.
kelp_kit::ButtonContent add_snippet_label();

}  // namespace talvo::main_window
