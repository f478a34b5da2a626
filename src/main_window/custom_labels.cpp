/*
 * Wraps each label in a builder that creates its elements when called, taking text style and
 * colour from that call's arguments rather than fixing them here.
 */
#include "main_window/custom_labels.h"

#include "main_window/blocks.h"
#include "main_window/look.h"

namespace talvo::main_window {

kelp_kit::ButtonContent stop_check_label(kelp_kit::Color square) {
  // The square's colour is captured by value, since the builder can run after this function has
  // returned and its parameter is gone.
  return kelp_kit::button_content::Custom{[square](const kelp_kit::TextStyle& style, const kelp_kit::Color& color) {
    return El()
        .gap(6)
        .align_items(kelp::el::item_align::center)
        .child(El().size(9, 9).radius(2).background(square))
        .child(styled_text("Stop check", style, color));
  }};
}

kelp_kit::ButtonContent add_snippet_label() {
  return kelp_kit::button_content::Custom{[](const kelp_kit::TextStyle& style, const kelp_kit::Color& color) {
    return El()
        .gap(6)
        .align_items(kelp::el::item_align::center)
        .child(tinted_icon(app_icon("talvo-plus"), 10, color))
        .child(styled_text("Add snippet", style, color));
  }};
}

}  // namespace talvo::main_window
