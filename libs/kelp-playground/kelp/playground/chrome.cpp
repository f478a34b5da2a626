/*
 * Builds styled elements for the views and attaches press handlers to them. The handlers do not
 * act on the playground themselves but append requests to the transaction's queue.
 */
#include "kelp/playground/chrome.h"

#include "kelp/playground/icons.h"
#include "kelp_kit/controls/shared.h"

namespace kelp::playground::chrome {

el::El text(std::string_view text, float size, float weight, kelp_kit::Color color) {
  return el::El::text(text).text_style(el::TextStyle{.size = size, .weight = weight}).color(color);
}

// The key must be in the icon table, since the lookup ends the program otherwise.
el::El icon(std::string_view key, float size, kelp_kit::Color tint) {
  return el::El::icon(icons::icon(key), size).color(tint);
}

el::El press_look(el::El el, kelp_kit::Color hover, kelp_kit::Color pressed) {
  return kelp_kit::live_overlays(std::move(el), hover, pressed);
}

kelp_kit::Color with_alpha(kelp_kit::Color c, float alpha) {
  // Replaces the alpha instead of scaling it: 0.5 on a half-transparent colour stays 0.5.
  c.a = alpha;
  return c;
}

el::El queues(el::El el, runtime::PlaygroundRequest request) {
  // Captured by value, because the handler runs after this call has returned.
  return std::move(el).on_press([request](Chrome&, runtime::Tx& tx) { tx.playground.push_back(request); });
}

el::El queues_two(el::El el, runtime::PlaygroundRequest first, runtime::PlaygroundRequest second) {
  return std::move(el).on_press([first, second](Chrome&, runtime::Tx& tx) {
    tx.playground.push_back(first);
    tx.playground.push_back(second);
  });
}

}  // namespace kelp::playground::chrome
