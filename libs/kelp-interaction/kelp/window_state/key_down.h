#pragma once
// The activation-key press the key-repeat guard compares its repeats with.

#include <cstdint>
#include <optional>
#include <string>

namespace kelp::window_state {

// A logical key reduced to what tells repeats apart: the variant and its text,
// letter or number.
struct NormalKey {
  std::uint8_t variant = 0;
  std::string text;
  std::uint32_t value = 0;
  bool operator==(const NormalKey&) const = default;
};

struct KeyDownRecord {
  std::optional<std::string> focused;
  std::optional<NormalKey> key;
  std::optional<std::uint8_t> code;
};

}  // namespace kelp::window_state
