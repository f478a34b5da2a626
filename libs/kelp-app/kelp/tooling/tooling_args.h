#pragma once
// The tooling options of a kelp application's command line, and the rule
// that tells a tooling run from a plain windowed one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/scroll_bar_context.h"

namespace kelp::tooling {

// The most frames a tooling run steps, and the largest count an option takes
// (over four and a half hours at 60 frames per second).
inline constexpr std::uint64_t kMaxRunFrames = 1'000'000;

struct Size {
  float width = 0, height = 0;  // points
  bool operator==(const Size&) const = default;
};

enum class DurationKind : std::uint8_t { unset, automatic, seconds };

struct VideoDuration {
  DurationKind kind = DurationKind::unset;
  double seconds = 0;
  bool operator==(const VideoDuration&) const = default;
};

// A time given in seconds or by a script mark: the text after "mark:",
// resolved against the script's marks.
struct TimeRef {
  double seconds = 0;
  std::optional<std::string> mark;
  bool operator==(const TimeRef&) const = default;
};

// A region of a frame, in points.
struct CropRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CropRect&) const = default;
};

enum class ScrollBars : std::uint8_t { automatic, when_scrolling, always };
enum class KeysCorner : std::uint8_t { bottom_left, bottom, bottom_right, top_left, top, top_right };
enum class KeysTheme : std::uint8_t { automatic, light, dark };

struct ToolingArgs {
  std::optional<std::string> snap;
  std::optional<std::string> scene;
  bool list_scenes = false;
  std::optional<Size> size;
  std::optional<float> scale;  // absent: the run uses 2
  std::optional<std::string> theme;
  std::optional<std::string> script;
  std::optional<std::uint64_t> frames;
  std::optional<std::string> out;
  std::optional<std::string> video;
  VideoDuration duration;
  std::optional<std::string> desktop;
  std::optional<std::string> strip;
  std::optional<std::string> tree;
  std::optional<std::string> html;
  std::vector<float> html_widths;
  std::optional<std::string> html_template;
  std::optional<std::string> trace;
  bool native = false;
  bool first_pixels = false;
  std::optional<std::string> window;
  bool list_windows = false;
  double fps = 60;
  std::optional<TimeRef> at;
  TimeRef start;
  std::vector<CropRect> crop_rects;
  std::optional<std::string> crop_key;
  std::uint64_t every = 1;
  std::uint64_t cols = 10;
  std::optional<ScrollBars> scroll_bars;
  std::optional<KeysCorner> keys;
  KeysTheme keys_theme = KeysTheme::automatic;
  bool pointer = false;
  // Present: the playground opens; the inner text names a story.
  std::optional<std::optional<std::string>> playground;
  std::optional<std::string> variant;
  bool whole_window = false;
  bool trace_all = false;
  bool chrome = false;

  // Whether the options ask for output without real windows.
  bool is_tooling_run() const;
  // How the run's scroll bars show: as --scroll-bars asks, while scrolling when it is absent.
  el::ScrollBarMode scroll_bar_mode() const;
  // The device scale of the run: `--scale`, else 2.
  float scale_or_default() const { return scale.value_or(2.0f); }
};

}  // namespace kelp::tooling
