#pragma once
// kelp's global shortcuts on X11: passive key grabs on every root window over
// each lock-key mask (the shared grabs of kelp/platform/key_grabs), made on a
// connection of the back end's own, and a thread "kelp-shortcuts-x11" that
// waits on that connection and a socket pair and reports each new press of a
// grabbed key to the service. Auto-repeat (a release and a press with the same
// time stamp) activates once.

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kelp/platform/key_grabs/key_grabs.h"
#include "kelp/shortcuts/service/shortcut_error.h"

namespace kelp::shortcuts::x11 {

using platform::key_grabs::Grab;

// The Linux input event code of a key of the key table; none for a code outside it.
std::optional<std::uint16_t> linux_key_code(std::uint8_t key);
// The X modifier mask of a shortcut's modifiers (Ctrl Control, Alt Mod1, Shift, Super Mod4).
std::uint16_t x_modifier_mask(std::uint8_t modifiers);

// Presses already reported, and the last release not yet judged real or auto-repeat.
class PressedKeys {
 public:
  // True for a new press.
  bool press(std::uint8_t keycode, std::uint32_t time);
  void release(std::uint8_t keycode, std::uint32_t time);

 private:
  void forget(std::uint8_t keycode);
  struct Release {
    std::uint8_t keycode;
    std::uint32_t time;
  };
  std::vector<std::uint8_t> held_;
  std::optional<Release> pending_release_;
};

struct SharedGrabs {
  std::mutex lock;
  std::unordered_map<std::uint32_t, std::vector<Grab>> by_id;
  // How many callers are sending requests and reading their replies on the
  // connection. Meanwhile the socket becomes readable with data that only the
  // caller may read (xcb lets one thread read at a time), so the thread waits
  // on its wake socket alone until the caller's byte comes.
  std::atomic<int> callers{0};
};

class X11Backend final : public ShortcutBackend {
 public:
  // Connects to DISPLAY (Unsupported when that fails) and starts the thread.
  static std::expected<std::unique_ptr<X11Backend>, ShortcutError> start(SharedOnActivate on_activate);
  // Stops the thread (the byte 0 on the socket), waits for it and closes the connection.
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  ShortcutResult register_shortcut(std::uint32_t id, Shortcut shortcut) override;
  ShortcutResult unregister(std::uint32_t id) override;
  ShortcutResult ungrab_all(std::span<const Grab> grabs);

  // What a registration grabbed (tests).
  std::vector<Grab> grabs_of(std::uint32_t id);

 private:
  X11Backend(std::shared_ptr<xcb_connection_t> connection, std::shared_ptr<SharedGrabs> grabs, int wake)
      : connection_(std::move(connection)), grabs_(std::move(grabs)), wake_(wake) {}

  std::shared_ptr<xcb_connection_t> connection_;
  std::shared_ptr<SharedGrabs> grabs_;
  std::optional<std::thread> thread_;
  int wake_ = -1;
};

// The thread body: waits for events of the connection and for bytes on `wake`.
void x11_shortcut_thread(std::shared_ptr<xcb_connection_t> connection, int wake, std::shared_ptr<SharedGrabs> grabs,
                         SharedOnActivate on_activate);

}  // namespace kelp::shortcuts::x11
