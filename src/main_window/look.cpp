/*
 * Supplies the window's colours, kit themes, icons and record keys. `srgb` decodes written colours
 * through `srgb_to_linear`, while the themes are derived from seeds given directly as numbers.
 * `kit_theme` and `app_icon` hand out references to static data, which callers may keep but do not
 * own. The themes are built together on the first call, and the thread's blend flag picks between
 * them on each call.
 */
#include "main_window/look.h"

#include <array>
#include <cmath>

#include "base/fatal.h"
#include "kelp/el/color.h"

namespace talvo::main_window {

// Dark values lie on a straight line and the rest on a power curve, so half brightness is far from
// half the light: 0.5 gives about 0.214. The input should lie in 0 to 1.
float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

Color srgb(std::uint32_t rgb, float alpha) {
  // The mask keeps the lowest byte, so the caller only has to shift. For 0xFF8000, red is 1, green
  // is 128/255 and decodes to about 0.216, and blue is 0.
  auto channel = [](std::uint32_t v) { return srgb_to_linear(static_cast<float>(v & 0xFF) / 255.0f); };
  // Alpha is a coverage and not a light value, so it passes through undecoded.
  return Color{channel(rgb >> 16), channel(rgb >> 8), channel(rgb), alpha};
}

namespace {

// Must run with the blend flag already set for the window the theme is meant for, because `derive`
// works out translucent colours from it. The seeds go in as written, without passing through
// `srgb`.
kelp_kit::KitTheme make_theme(bool dark) {
  const kelp_kit::ThemeSeeds seeds =
      dark ? kelp_kit::ThemeSeeds{{0.01096009f, 0.009134057f, 0.01850022f, 1},
                                  {0.8549927f, 0.8227859f, 0.9301109f, 1},
                                  {0.3813261f, 0.2581829f, 1, 1}}
           : kelp_kit::ThemeSeeds{{1, 0.9822506f, 0.9473066f, 1},
                                  {0.01599629f, 0.01298303f, 0.009721218f, 1},
                                  {0.1022417f, 0.04817182f, 0.5775805f, 1}};
  kelp_kit::KitTheme theme = kelp_kit::KitTheme::derive(seeds, kelp_kit::focus_ring::Accent{});
  // Set after `derive`, which would otherwise decide these two colours itself.
  theme.colors.thumb = Color{1, 1, 1, 1};
  theme.colors.thumb_2 = Color{1, 1, 1, 1};
  return theme;
}

// Each entry holds a key, SVG shapes and a size. The shapes paint with `currentColor`, so an icon
// takes its colour from where it is drawn. A new icon needs the array size raised with it: too
// many entries do not compile, and too few leave blank ones at the end.
const std::array<kelp_kit::KitIcon, 14> kIcons{{
    {"talvo-wave",
     {R"(<g fill="currentColor"><rect x=".25" y="5.5" width="1.5" height="5" rx=".75"/><rect x="3.75" y="2.5" width="1.5" height="11" rx=".75"/><rect x="7.25" y="4" width="1.5" height="8" rx=".75"/><rect x="10.75" y="1.5" width="1.5" height="13" rx=".75"/><rect x="14.25" y="5" width="1.5" height="6" rx=".75"/></g>)",
      16}},
    {"talvo-snippets",
     {R"(<g fill="currentColor"><rect x="1" y="3.25" width="7" height="1.5" rx=".75"/><rect x="1" y="7.25" width="13" height="1.5" rx=".75"/><rect x="1" y="11.25" width="9" height="1.5" rx=".75"/><path d="M11 1v5l3-2.5z"/></g>)",
      16}},
    {"talvo-book",
     {R"(<rect x="3.25" y="2.25" width="9.5" height="11.5" rx="1.5" fill="none" stroke="currentColor" stroke-width="1.5"/><rect x="5" y="1.5" width="1.5" height="13" fill="currentColor"/><rect x="8" y="5" width="3.5" height="1.5" rx=".75" fill="currentColor"/>)",
      16}},
    {"talvo-sliders",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.5"><path d="M1 5h8.75M1 12h2.25M8.25 12H15"/><circle cx="12" cy="5" r="2.25"/><circle cx="6" cy="12" r="2.25"/></g>)",
      16}},
    {"talvo-person",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.5"><circle cx="7" cy="4" r="2.25"/><path d="M2.25 14v-.75a4.75 4.75 0 0 1 9.5 0V14"/></g>)",
      14}},
    {"talvo-alert",
     {R"(<circle cx="6.5" cy="6.5" r="5.85" fill="none" stroke="currentColor" stroke-width="1.3"/><rect x="5.75" y="3.25" width="1.5" height="4" rx=".75" fill="currentColor"/><circle cx="6.5" cy="9.25" r=".75" fill="currentColor"/>)",
      13}},
    // The Transcripts page and the report dialog.
    {"talvo-flag",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.4" stroke-linejoin="round"><path d="M3 13V2.5"/><path d="M3 2.75h8.25l-1.75 3 1.75 3H3"/></g>)",
      14}},
    {"talvo-copy",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.4"><rect x="4.75" y="4.75" width="7.5" height="7.5" rx="1.5"/><path d="M9.25 2.5V2.25a.75.75 0 0 0-.75-.75h-6a.75.75 0 0 0-.75.75v6a.75.75 0 0 0 .75.75h.25"/></g>)",
      14}},
    {"talvo-dots",
     {R"(<g fill="currentColor"><circle cx="2.75" cy="7" r="1.25"/><circle cx="7" cy="7" r="1.25"/><circle cx="11.25" cy="7" r="1.25"/></g>)",
      14}},
    {"talvo-trash",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.4" stroke-linecap="round"><path d="M1.75 3.5h10.5M5.25 3.5V2h3.5v1.5M3.25 3.5l.6 8.5h6.3l.6-8.5"/></g>)",
      14}},
    {"talvo-pencil",
     {R"(<g fill="none" stroke="currentColor" stroke-width="1.4" stroke-linejoin="round"><path d="M2 12l.6-2.9L9.4 2.3a1 1 0 0 1 1.4 0l.9.9a1 1 0 0 1 0 1.4L4.9 11.4z"/><path d="M8.25 3.5l2.25 2.25"/></g>)",
      14}},
    {"talvo-plus",
     {R"(<g fill="currentColor"><rect x="0" y="4.25" width="10" height="1.5" rx=".75"/><rect x="4.25" y="0" width="1.5" height="10" rx=".75"/></g>)",
      10}},
    {"talvo-play",
     {R"(<path d="M3.5 2.6v8.8a.85.85 0 0 0 1.3.72l7.1-4.4a.85.85 0 0 0 0-1.44l-7.1-4.4a.85.85 0 0 0-1.3.72z" fill="currentColor"/>)",
      14}},
    {"talvo-stop",
     {R"(<rect x="2.5" y="2.5" width="9" height="9" rx="1.5" fill="currentColor"/>)",
      14}},
}};

}  // namespace

// The theme's translucent colours are worked out for the blending of the
// window whose view is being built (the thread's blend flag), so there is one
// theme per appearance and per blending.
const kelp_kit::KitTheme& kit_theme(bool dark) {
  const auto made = [](bool for_dark, bool encoded) {
    // The scope object lives until the lambda returns, so the whole derivation sees the requested
    // blending.
    const kelp::el::color::BlendFlagScope blending(encoded);
    return make_theme(for_dark);
  };
  // The first index is the blending and the second the appearance. Since the array is a static
  // local, all four themes are made once, on the first call, and stay at the same address.
  static const kelp_kit::KitTheme themes[2][2] = {{made(false, false), made(true, false)},
                                                 {made(false, true), made(true, true)}};
  // The flag is read on every call, so a reference kept from one window may not suit another that
  // blends differently.
  return themes[kelp::el::color::srgb_blend_flag() ? 1 : 0][dark ? 1 : 0];
}

// Any stored value other than 1 and 2 counts as light, so an unknown number still gives a usable
// theme.
bool theme_is_dark(std::uint8_t stored, bool system_dark) { return stored == 1 || (stored == 2 && system_dark); }

// Keys must match exactly. The returned icon lives in the static table, so the reference stays
// valid.
const kelp_kit::KitIcon& app_icon(std::string_view key) {
  for (const kelp_kit::KitIcon& icon : kIcons) {
    if (icon.key == key) return icon;
  }
  // An unknown key is a mistake in the program and not a state to recover from, so there is no
  // fallback icon.
  base::fatal("no application icon named " + std::string(key));
}

// For example, "Add" under "snippet-" gives "snippet-__41dd": the mark, then "A" as "_41", then
// the two plain letters.
std::string user_key(std::string_view prefix, std::string_view words) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The mark after the prefix sets every such key apart from the window's
  // own keys, which never hold "_", even when the words are plain letters.
  std::string key(prefix);
  key.push_back('_');
  for (const char ch : words) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, give indexes 0 to 15 into the hex
    // digits and not negative ones.
    const auto b = static_cast<unsigned char>(ch);
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
      key.push_back(ch);
    } else {
      // "_" is itself written as "_5f", so after the mark each "_" starts an escape of exactly two
      // digits. This is what keeps different words from giving the same key.
      key.push_back('_');
      key.push_back(kHex[b >> 4]);
      key.push_back(kHex[b & 15]);
    }
  }
  return key;
}

}  // namespace talvo::main_window
