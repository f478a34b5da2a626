#pragma once
// What can go wrong with the menu bar: its validation, its publication and
// the activation of an item. The texts are shown as they are.

#include <cstdint>
#include <string>

namespace kelp::native_menu {

enum class MenuErrorKind : std::uint8_t {
  Unsupported,
  AppNotRunning,
  OwnedElsewhere,
  Invalid,
  UnknownItem,
  AmbiguousTitle,
  Disabled,
  Platform,
};

struct NativeMenuError {
  MenuErrorKind kind = MenuErrorKind::Unsupported;
  std::string detail;  // the reason or the item's name, for the kinds that carry one
  std::string message() const;
  bool operator==(const NativeMenuError&) const = default;
};

}  // namespace kelp::native_menu
