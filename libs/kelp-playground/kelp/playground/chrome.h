#pragma once
// What the playground's views share: the chrome palette, texts in a size and
// weight, icons, hover looks, and handlers that queue a request.

#include <array>
#include <string>
#include <string_view>

#include "kelp/el/el.h"
#include "kelp/el/handlers.h"
#include "kelp/el/paint.h"
#include "kelp/runtime/playground/live.h"
#include "kelp/runtime/tx.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::playground::chrome {

using Palette = std::array<kelp_kit::Color, 16>;
using Chrome = runtime::playground::LivePlayground;

el::El text(std::string_view text, float size, float weight, kelp_kit::Color color);
el::El icon(std::string_view key, float size, kelp_kit::Color tint);
// Hover and pressed fills over the element's own.
el::El press_look(el::El el, kelp_kit::Color hover, kelp_kit::Color pressed);
kelp_kit::Color with_alpha(kelp_kit::Color c, float alpha);
// A button that queues a copy of `request` when pressed.
el::El queues(el::El el, runtime::PlaygroundRequest request);
el::El queues_two(el::El el, runtime::PlaygroundRequest first, runtime::PlaygroundRequest second);

}  // namespace kelp::playground::chrome
