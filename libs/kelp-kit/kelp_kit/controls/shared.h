#pragma once
// What the kit's controls share: the control state, the caller's element
// modifiers that a control applies last, and putting a theme's shadow layers
// on an element.

#include <functional>
#include <span>
#include <vector>

#include "kelp/el/control.h"
#include "kelp/el/el.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp_kit {

using El = kelp::el::El;
using ControlState = kelp::el::ControlState;

// A caller's change to a control's finished element (its key, its handlers,
// extra style), owned by the control's configuration.
using ElementModifier = std::move_only_function<El(El)>;
using Modifiers = std::vector<ElementModifier>;

// Appends `layers` to the element's shadow list in order. With a theme that
// names a shadow colour, every layer of blur exactly 0 takes that colour
// (asked once per call, even for no layers).
El apply_shadows(El el, const KitTheme& theme, std::span<const ShadowLayer> layers);

// With `apply` set, each modifier in order, each given the previous result;
// otherwise the element unchanged and the modifiers dropped unapplied.
El apply_modifiers(Modifiers modifiers, El el, bool apply);

// The element's live hover colour and the press colour painted over it.
El live_overlays(El el, const Color& hover, const Color& press);

// A text element in a theme style and colour.
El styled_text(std::string text, const TextStyle& style, const Color& color);

// The style with another line height.
TextStyle with_line_height(TextStyle style, float line_height);

}  // namespace kelp_kit
