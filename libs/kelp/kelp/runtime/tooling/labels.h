#pragma once
// Labels and descriptions that the tooling runtime gives its headless runs:
// the short label of one injected text or key of a script (shown by the
// virtual desktop).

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


}  // namespace kelp::runtime::tooling
