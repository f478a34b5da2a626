#pragma once
// The main window's look: colours written in sRGB terms decoded to the linear
// light kelp draws in, the application's two kit themes, its icons, and keys
// built from user words.

#include <cstdint>
#include <string>
#include <string_view>

#include "kelp_kit/theme/kit_theme.h"

namespace talvo::main_window {

using Color = kelp_kit::Color;

// One sRGB channel (0 to 1) in linear light: c/12.92 up to 0.04045, else
// ((c + 0.055)/1.055)^2.4.
float srgb_to_linear(float c);
// 0xRRGGBB written in sRGB, as the linear `Color` kelp draws with.
Color srgb(std::uint32_t rgb, float alpha = 1);

// The application's kit themes: derived once each
// from fixed seeds, with `thumb` and `thumb_2` opaque white.
const kelp_kit::KitTheme& kit_theme(bool dark);
// Stored theme 0 light, 1 dark, 2 follows the system.
bool theme_is_dark(std::uint8_t stored, bool system_dark);

// The application's icons.
const kelp_kit::KitIcon& app_icon(std::string_view key);  // "talvo-wave", "talvo-snippets", ...

// A key naming one record by words the user wrote (a transcript's id, a
// snippet's name, a spelling): the prefix, "_", then the words with every
// byte outside a-z and 0-9 written as "_" and two hex digits. A fixed key of
// the window never holds "_", and no two words give the same key, so such
// keys cannot collide with the window's own: the word "add" under
// "snippet-" is not the key of the Add button ("snippet-add").
std::string user_key(std::string_view prefix, std::string_view words);

}  // namespace talvo::main_window
