#pragma once
// The error of every global-shortcut operation and the interface of the
// platform back ends (X11 key grabs, the desktop portal).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::shortcuts {

using keys::Shortcut;

struct ShortcutError {
  enum class Kind : std::uint8_t {
    AlreadyRegistered,
    Unsupported,
    InvalidAccelerator,
    AppNotRunning,
    UnknownRegistration,
    Declined,
    Backend,
  };
  Kind kind = Kind::Backend;
  std::string text;  // InvalidAccelerator and Backend only

  static ShortcutError already_registered() { return {Kind::AlreadyRegistered, {}}; }
  static ShortcutError unsupported() { return {Kind::Unsupported, {}}; }
  static ShortcutError invalid_accelerator(std::string text) { return {Kind::InvalidAccelerator, std::move(text)}; }
  static ShortcutError app_not_running() { return {Kind::AppNotRunning, {}}; }
  static ShortcutError unknown_registration() { return {Kind::UnknownRegistration, {}}; }
  static ShortcutError declined() { return {Kind::Declined, {}}; }
  static ShortcutError backend(std::string text) { return {Kind::Backend, std::move(text)}; }

  // The display text ("shortcut is already registered", "shortcut backend: ...").
  std::string message() const;
  bool operator==(const ShortcutError&) const = default;
};

using ShortcutResult = std::expected<void, ShortcutError>;

// The service's activation callback: registration id and the desktop's
// activation token, if any. Any thread; it only posts.
using OnActivate = std::function<void(std::uint32_t id, std::optional<std::string> token)>;
using SharedOnActivate = std::shared_ptr<const OnActivate>;

class ShortcutBackend {
 public:
  virtual ~ShortcutBackend() = default;
  // Makes the shortcut global; its activations call on_activate with `id`.
  virtual ShortcutResult register_shortcut(std::uint32_t id, Shortcut shortcut) = 0;
  // Withdraws one registration; an id not held gives UnknownRegistration.
  virtual ShortcutResult unregister(std::uint32_t id) = 0;
};

}  // namespace kelp::shortcuts
