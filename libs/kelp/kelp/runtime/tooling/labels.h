#pragma once
// Labels and descriptions that the tooling runtime gives its headless runs:
// the short label of one injected text or key of a script (shown by the
// virtual desktop), and the display descriptions handed to the windowing
// layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelp::runtime::tooling {

// One injected input of a headless script.
struct InjectedItem {
  std::string text;  // the typed text, or a key name
  std::uint32_t repeat = 1;
  bool is_text = false;
};

inline constexpr std::size_t kLabelChars = 24;

// A key: its name, with " ×N" for N presses from 2 on. A blank text: one "␣"
// per character, at most 24. Any other text: itself up to 24 characters,
// else "…" and its last 23.
std::string type_text_label(const InjectedItem& item);

// A display of the virtual desktop, in logical points.
struct DesktopDisplay {
  double x = 0, y = 0, width = 0, height = 0;
  double scale = 1;
  bool primary = false;
};

// What the windowing layer is told of a headless display, in physical pixels.
struct HeadlessDisplay {
  std::string name;
  std::optional<std::string> extra;  // always empty for a headless display
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  double scale = 1;
  bool primary = false;
};

// Appends one description per display, in order: points times the scale,
// rounded half away from zero and saturated to the integer range (not a
// number: 0).
void headless_displays(std::span<const DesktopDisplay> displays, std::vector<HeadlessDisplay>& out);

}  // namespace kelp::runtime::tooling
