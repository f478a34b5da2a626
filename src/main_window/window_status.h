#pragma once
// The window status summary: what the main window draws from
// the controller, recomputed every frame and compared with the cached one.

#include <cstdint>
#include <optional>
#include <string>

#include "main_window/facts.h"

namespace talvo::main_window {

struct StatusMessage {
  enum class Kind : std::uint8_t { Plain = 0, NotPasted = 1 };
  Kind kind = Kind::Plain;
  std::string text;
  bool operator==(const StatusMessage&) const = default;
};

enum class AccountStage : std::uint8_t {
  Starting = 0, StartFailed = 1, Checking = 2, SignedOut = 3, SigningIn = 4, SignedIn = 5, SigningOut = 6,
};

struct WindowStatus {
  std::optional<std::string> update_version;
  bool busy = false;
  std::optional<StatusMessage> message;
  AccountStage account = AccountStage::Starting;
  bool operator==(const WindowStatus&) const = default;
};

WindowStatus window_status(const ControllerFacts& c);

}  // namespace talvo::main_window
