/*
 * Turns window settings into the words that window managers read from X properties, and turns
 * resource text and mode timings into a scale and a refresh rate. The functions are independent of
 * one another, keep no state and need no X connection.
 */
#include "kelp/platform/x11/properties.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/white_space.h"

namespace kelp::platform::x11 {

std::string wm_class(std::string_view instance, std::string_view class_name) {
  std::string out;
  out.append(instance);
  out.push_back('\0');
  out.append(class_name);
  out.push_back('\0');
  return out;
}

// words[0] collects a flag for each optional group that is present; the words of an absent group
// stay zero.
std::array<std::uint32_t, 18> encode(const SizeHints& hints) {
  std::array<std::uint32_t, 18> words{};
  std::optional<PhysicalSize> min = hints.min;
  std::optional<PhysicalSize> max = hints.max;
  // The current size replaces both limits, even ones the caller gave.
  if (!hints.resizable) min = max = hints.size;
  if (hints.position) {
    words[0] |= kSizeHintUserPosition;
    // A negative coordinate keeps its bits: -10 is stored as 4294967286 and reads back as -10 when
    // taken as signed.
    words[1] = static_cast<std::uint32_t>(hints.position->x);
    words[2] = static_cast<std::uint32_t>(hints.position->y);
  }
  words[3] = hints.size.width;
  words[4] = hints.size.height;
  if (min) {
    words[0] |= kSizeHintMinSize;
    words[5] = min->width;
    words[6] = min->height;
  }
  if (max) {
    words[0] |= kSizeHintMaxSize;
    words[7] = max->width;
    words[8] = max->height;
  }
  return words;
}

std::array<std::uint32_t, 9> wm_hints(bool urgent) {
  constexpr std::uint32_t normal_state = 1;
  return {kHintInput | kHintState | (urgent ? kHintUrgency : 0u), 1, normal_state, 0, 0, 0, 0, 0, 0};
}

std::array<std::uint32_t, 5> motif_hints(bool decorations, WindowButtons buttons, bool resizable) {
  std::uint32_t functions = kMotifMove;
  if (resizable) functions |= kMotifResize;
  if (buttons.minimize) functions |= kMotifMinimize;
  // Maximising changes the size, so a window that may not be resized does not offer it.
  if (buttons.maximize && resizable) functions |= kMotifMaximize;
  if (buttons.close) functions |= kMotifClose;
  return {kMotifFunctions | kMotifDecorations, functions, decorations ? 1u : 0u, 0, 0};
}

std::optional<double> xft_scale(std::string_view resources) {
  constexpr std::string_view key = "Xft.dpi:";
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    // The line is taken off before any check, so every continue below moves on and the loop ends.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.starts_with(key)) continue;
    const std::string_view value = base::trim_white_space(line.substr(key.size()));
    double dpi = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The whole value must be a number: "96x" stops at the x and is skipped, and a later readable
    // line still counts. from_chars also accepts "inf" and "nan", hence isfinite.
    if (ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(dpi)) continue;
    return std::clamp(dpi / 96.0, 1.0, 4.0);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> mode_refresh_millihertz(std::uint32_t dot_clock, std::uint16_t htotal,
                                                     std::uint16_t vtotal, std::uint32_t mode_flags) {
  // A double, because halving an odd total leaves a fraction: 1125 interlaced lines become 562.5.
  double lines = vtotal;
  if ((mode_flags & kModeDoubleScan) != 0) lines *= 2;
  if ((mode_flags & kModeInterlace) != 0) lines /= 2;
  if (dot_clock == 0 || htotal == 0 || lines <= 0) return std::nullopt;
  // 148500000 * 1000 / (2200 * 1125) = 60000. The product passes 32 bits, so it is formed as a
  // double.
  return static_cast<std::uint32_t>(std::llround(static_cast<double>(dot_clock) * 1000.0 / (htotal * lines)));
}

}  // namespace kelp::platform::x11
