/*
 * Checks the property encoders and the two parsers against tables of plain values, without an X
 * server. Each table row pairs an input with the words or the number expected, and one loop runs
 * the rows.
 */
#include "kelp/platform/x11/properties.h"

#include <gtest/gtest.h>

namespace kelp::platform::x11 {
namespace {

TEST(X11Properties, WmClassEndsEachNameWithAZeroByte) {
  // The explicit length keeps the zero bytes, at which a plain literal would end: 5 + 1 + 5 + 1 =
  // 12.
  EXPECT_EQ(wm_class("talvo", "Talvo"), std::string("talvo\0Talvo\0", 12));
  EXPECT_EQ(wm_class("", ""), std::string("\0\0", 2));
}

TEST(X11Properties, SizeHintsCarryPositionAndLimits) {
  const PhysicalSize size{800, 600};
  // Rows differ in which optional parts they set. Limits that are absent must read as zero with
  // their flag clear, so both the flags and the four limit words are compared.
  const struct {
    SizeHints hints;
    std::uint32_t flags;
    std::array<std::uint32_t, 4> limits;  // min w, h, max w, h
  } cases[] = {
      {{.size = size}, 0, {0, 0, 0, 0}},
      {{.size = size, .min = PhysicalSize{420, 400}}, kSizeHintMinSize, {420, 400, 0, 0}},
      {{.size = size, .min = PhysicalSize{300, 400}, .max = PhysicalSize{300, 900}},
       kSizeHintMinSize | kSizeHintMaxSize,
       {300, 400, 300, 900}},
      // A window that may not be resized holds its size whatever the limits say.
      {{.size = size, .min = PhysicalSize{420, 400}, .resizable = false},
       kSizeHintMinSize | kSizeHintMaxSize,
       {800, 600, 800, 600}},
      {{.position = PhysicalPosition{-10, 20}, .size = size}, kSizeHintUserPosition, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto words = encode(c.hints);
    EXPECT_EQ(words[0], c.flags);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((std::array{words[5], words[6], words[7], words[8]}), c.limits);
    EXPECT_EQ(words[3], 800u);
    EXPECT_EQ(words[4], 600u);
    if (c.hints.position) {
      // Cast back to signed, so that the -10 of the last row is compared as -10.
      EXPECT_EQ(static_cast<std::int32_t>(words[1]), c.hints.position->x);
      EXPECT_EQ(static_cast<std::int32_t>(words[2]), c.hints.position->y);
    }
  }
}

TEST(X11Properties, MotifHintsOfferTheFunctionsTheWindowAllows) {
  // Left at its defaults, which the first two rows expect to allow all three buttons.
  const WindowButtons all;
  const struct {
    bool decorations;
    WindowButtons buttons;
    bool resizable;
    std::uint32_t functions;
    std::uint32_t decorate;
  } cases[] = {
      {true, all, true, kMotifMove | kMotifResize | kMotifMinimize | kMotifMaximize | kMotifClose, 1},
      {false, all, true, kMotifMove | kMotifResize | kMotifMinimize | kMotifMaximize | kMotifClose, 0},
      // Not resizable: no resizing and no maximize button.
      {true, all, false, kMotifMove | kMotifMinimize | kMotifClose, 1},
      {true, {.close = true, .minimize = false, .maximize = false}, true, kMotifMove | kMotifResize | kMotifClose, 1},
  };
  for (const auto& c : cases) {
    const auto words = motif_hints(c.decorations, c.buttons, c.resizable);
    EXPECT_EQ(words[0], kMotifFunctions | kMotifDecorations);
    EXPECT_EQ(words[1], c.functions);
    // Decorations have a word of their own: the first two rows differ in nothing else.
    EXPECT_EQ(words[2], c.decorate);
  }
}

TEST(X11Properties, WmHintsAskForAttentionOnlyWhenUrgent) {
  EXPECT_EQ(wm_hints(false)[0], kHintInput | kHintState);
  EXPECT_EQ(wm_hints(true)[0], kHintInput | kHintState | kHintUrgency);
  EXPECT_EQ(wm_hints(false)[1], 1u);  // takes keyboard input
  EXPECT_EQ(wm_hints(false)[2], 1u);  // starts normal, not iconic
}

TEST(X11Properties, XftDpiGivesTheScale) {
  // 48 / 96 = 0.5 is raised to 1, and 480 / 96 = 5 is lowered to 4. The "lots" row shows that an
  // unreadable line does not end the search: 120 / 96 = 1.25 comes from the next one. These
  // quotients are exact in binary, so comparing doubles for equality works.
  const struct {
    std::string_view resources;
    std::optional<double> scale;
  } cases[] = {
      {"Xft.dpi:\t144\n", 1.5},
      {"Xft.dpi: 48", 1.0},
      {"Xft.dpi: 480\n", 4.0},
      {"Xft.antialias: 1\r\nXft.dpi: 192\r\n", 2.0},
      {"Xft.dpi: lots\nXft.dpi: 120\n", 1.25},
      {"Xft.dpi: 96x\n", std::nullopt},
      {"Xcursor.size: 24\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(xft_scale(c.resources), c.scale) << c.resources;
}

TEST(X11Properties, ModeRefreshInMillihertz) {
  // The rows cover rounding and both flags. 148352000000 / 2475000 is about 59940.2 and gives
  // 59940. Interlacing halves the lines: 74250000000 / (2200 * 562.5) = 60000. Double scan doubles
  // them: 25175000000 / (800 * 1050) is about 29970.2. The last three rows each set one divisor or
  // the clock to zero.
  const struct {
    std::uint32_t clock;
    std::uint16_t htotal, vtotal;
    std::uint32_t flags;
    std::optional<std::uint32_t> mhz;
  } cases[] = {
      {148500000, 2200, 1125, 0, 60000},                 // 1920x1080@60
      {148352000, 2200, 1125, 0, 59940},                 // 1920x1080@59.94
      {533250000, 2720, 1481, 0, 132375},                // a high-rate panel
      {74250000, 2200, 1125, kModeInterlace, 60000},     // 1080i: two fields a frame
      {25175000, 800, 525, kModeDoubleScan, 29970},      // each line drawn twice
      {0, 2200, 1125, 0, std::nullopt},
      {148500000, 0, 1125, 0, std::nullopt},
      {148500000, 2200, 0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mode_refresh_millihertz(c.clock, c.htotal, c.vtotal, c.flags), c.mhz) << c.clock;
  }
}

}  // namespace
}  // namespace kelp::platform::x11
