#pragma once
// The pill as the display server shows it: the screen's pixels over the
// pill's window, read back from the X server (the root window's image there:
// what the X server shows, or what a compositing manager painted) or from
// sway's output (a screencopy through grim), and what a user reads in them.

#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kelp/pixels/png_encode.h"

namespace talvo::main::testing {

// The screen over the pill's window, and the window's pixels per point.
struct PillShot {
  kelp::pixels::RgbImage image;
  float scale = 1;
};

// What a shot shows, told by the colours the pill draws with.
struct PillLook {
  // The collapsed capsule's dot at the capsule's centre.
  bool dot = false;
  // Runs of the working accent colour along the capsule's middle row.
  int accent_bars = 0;
  // Points from the first to the last pixel of the working accent colour in the capsule's band.
  float accent_width = 0;
  // A message bubble above the capsule: its fill with its text on it.
  bool bubble = false;
  // Runs of the colour of a failure or of a transcript not pasted along the capsule's middle row.
  int failure_bars = 0;

  // Collapsed to its dot with nothing else to say.
  bool rest() const { return dot && accent_bars == 0 && accent_width == 0 && !bubble; }
  // The seven level bars, as wide as the wave they stand in.
  bool recording() const { return accent_bars == 7 && accent_width <= 40; }
  // The loader and the word "Writing", wider than the wave.
  bool writing() const { return !dot && accent_bars != 7 && accent_width >= 50; }
  // The seven bars at rest in the colour of a transcript not pasted (its Copy
  // action beside them is drawn in the working accent too, as a few runs).
  bool not_pasted() const { return failure_bars == 7 && !recording() && !writing(); }
};

PillLook look_of(const PillShot& shot);
// What a failing test shows of a shot: its look in words.
std::string describe(const PillLook& look);
// Keeps the shot as a PNG file, for a failing test to point at.
void save_png(const PillShot& shot, const std::filesystem::path& path);

// The pill's window on an X server: mapped, override-redirect, 32 bits deep.
struct PillWindow {
  xcb_window_t id = XCB_NONE;
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
};
std::optional<PillWindow> find_pill_window(xcb_connection_t* c, xcb_window_t root);
// The root window's image over the pill's window.
std::optional<PillShot> x11_shot(xcb_connection_t* c, xcb_window_t root, const PillWindow& pill);

// The rectangle of sway's output (logical pixels at scale 1) that the pill's
// layer surface takes, read through grim.
std::optional<PillShot> sway_shot(const std::string& wayland_display, const std::string& runtime_dir, int x, int y);

}  // namespace talvo::main::testing
