#pragma once
// The desktop a journey runs on, as a user has it: a display server with a
// window manager, a keyboard and a mouse that deliver real input through the
// server's own ways of injecting it, and the screen as the server holds it.
// Two desks: an X server (Xvfb) with openbox, input through XTest; and a
// headless sway, input through the wlroots virtual pointer and virtual
// keyboard protocols, the screen read through its screencopy.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/journeys/testing/accessibles.h"

namespace talvo::journeys::testing {

enum class DeskKind { x11, sway };

std::string desk_name(DeskKind kind);

// One pixel as (red, green, blue).
struct Colour {
  int r = 0, g = 0, b = 0;
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
  // Whether every channel lies within `tolerance` of `other`'s.
  bool near(const Colour& other, int tolerance) const;
  bool operator==(const Colour&) const = default;
};

Colour from_hex(std::uint32_t rgb);

// Part of the screen as the display server holds it.
struct Shot {
  Extents area;                   // on the screen
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, rows from the top

  // The pixel at screen position (x, y), which must lie in `area`.
  Colour at(int x, int y) const;
  // How many pixels of `within` (on the screen) are near `colour`.
  int count_near(const Colour& colour, int tolerance, const Extents& within) const;
  int count_near(const Colour& colour, int tolerance) const { return count_near(colour, tolerance, area); }
  // Writes the shot as a PNG, for a failure's record.
  void save_png(const std::filesystem::path& path) const;
};

// X keysyms of the keys a journey presses.
namespace keys {
inline constexpr std::uint32_t control = 0xffe3, shift = 0xffe1, alt = 0xffe9, super = 0xffeb;
inline constexpr std::uint32_t enter = 0xff0d, escape = 0xff1b, tab = 0xff09, backspace = 0xff08, del = 0xffff;
inline constexpr std::uint32_t up = 0xff52, down = 0xff54, home = 0xff50, end = 0xff57, f4 = 0xffc1, space = 0x20;
}  // namespace keys

class Desk {
 public:
  // Starts the desk's display server and window manager, keeping its files
  // in `folder`; `failure` tells why it could not start (empty when it did).
  static std::unique_ptr<Desk> start(DeskKind kind, const std::filesystem::path& folder, std::string& failure);
  virtual ~Desk() = default;

  virtual DeskKind kind() const = 0;
  // What a program started on this desk finds in its environment: the
  // display, and the runtime folder; a value sets a variable, none removes it.
  virtual std::map<std::string, std::optional<std::string>> program_env() const = 0;
  // The whole screen.
  virtual Extents screen() const = 0;
  // Where the content of the mapped top-level window titled `title` lies on
  // the screen; none while no such window shows.
  virtual std::optional<Extents> window_titled(std::string_view title) = 0;
  // The application id the window manager knows that window by (X11: the
  // class of its WM_CLASS; Wayland: its app_id); none while it is not shown.
  virtual std::optional<std::string> app_id_of(std::string_view title) = 0;

  // The pointer goes to (x, y) on the screen.
  virtual void move_to(int x, int y) = 0;
  // 1 the primary button, 3 the secondary one.
  virtual void button(int which, bool pressed) = 0;
  // Wheel steps; positive turns it towards the user (the content moves up).
  virtual void wheel(int steps) = 0;
  // The keys pressed in order and released in the reverse order.
  virtual void chord(const std::vector<std::uint32_t>& keysyms) = 0;
  // The keys pressed in order and left held; released in the reverse order.
  virtual void keys_down(const std::vector<std::uint32_t>& keysyms) = 0;
  virtual void keys_up(const std::vector<std::uint32_t>& keysyms) = 0;
  // Typed key by key as a keyboard would.
  virtual void type(std::string_view text) = 0;

  // The screen's pixels in `area`; none when the server could not give them.
  virtual std::optional<Shot> grab(const Extents& area) = 0;
  // The text another application would paste now.
  virtual std::string clipboard() = 0;
};

}  // namespace talvo::journeys::testing
