#pragma once
// What the shortcut listener tells the UI thread.

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace talvo::shortcut {

struct Pressed {
  std::uint32_t target;  // the paste target at the press
  bool operator==(const Pressed&) const = default;
};
struct PasteLast {
  std::uint32_t target;
  bool operator==(const PasteLast&) const = default;
};
struct Released {
  std::chrono::steady_clock::time_point at;
  bool operator==(const Released&) const = default;
};
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
struct Unavailable {
  std::string text;  // a sentence for the user
  bool operator==(const Unavailable&) const = default;
};

using HotkeyEvent = std::variant<Pressed, PasteLast, Released, Cancelled, Unavailable>;

}  // namespace talvo::shortcut
