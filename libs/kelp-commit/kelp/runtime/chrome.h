#pragma once
// The window chrome as the commits leave it: the settings the last commit
// carried, the bar state the window host keeps, and the top inset, offsets
// and button style the apply derives from them. The host reads the inset,
// the offsets and the style group, and redraws while `host_update` is set.

#include <array>
#include <cstdint>
#include <optional>

namespace kelp::runtime {

// What a commit's chrome inset holds: a value, or a value and a pair.
enum class ChromeInset : std::uint8_t { Value, ValueAndPair };

// What one commit asks of the chrome.
struct ChromeSettings {
  std::optional<float> value;
  std::optional<ChromeInset> inset_kind;  // none: no inset
  std::array<float, 2> inset_pair{};
  float inset_value = 0;
};

// The style group's resting values; the last byte is the one tested.
inline constexpr std::array<std::uint8_t, 6> kChromeStyleRest{2, 0, 0, 1, 1, 2};

struct WindowChrome {
  ChromeSettings settings;  // copies of the last applied settings
  bool changed = false;     // the settings changed at an apply
  std::optional<std::uint32_t> state = 0;  // the bar state; none: no bar
  std::optional<std::uint32_t> companion_state = 0;
  bool extra_inset = false;  // state 0 still takes the full inset
  float extent = 0;          // the bar's own extent, kept with the state
  float top_inset = 0;
  std::array<float, 3> offsets{};
  std::array<std::uint8_t, 6> style = kChromeStyleRest;
  bool host_update = false;  // the host must take the chrome again
};

}  // namespace kelp::runtime
