#include "platform/linux_clipboard/copy_fallback.h"

#include <optional>

#include "base/poison_lock.h"
#include "platform/linux/x11.h"
#include "platform/linux_clipboard/clipboard_owner.h"
#include "platform/linux_clipboard/clipboard_program.h"
#include "platform/session.h"

namespace talvo::platform {
namespace {

// A clipboard handle: the display we copy to and the owner serving the last copy.
// Each copy claims CLIPBOARD from a fresh owner, so the one before ends on its
// SelectionClear and never shares a connection with the next.
class ClipboardHandle {
 public:
  static std::expected<ClipboardHandle, base::Error> open() {
    auto connected = connect_display();
    if (!connected) return std::unexpected(connected.error());
    return ClipboardHandle(std::move(connected->conn));
  }

  std::expected<void, base::Error> set_text(std::string_view text) {
    if (!connection_ok(display_.get())) return std::unexpected(base::Error("the X11 display connection was lost"));
    auto owner = open_clipboard_owner("could not connect to DISPLAY for clipboard ownership");
    if (!owner) return std::unexpected(owner.error());
    auto time = server_timestamp(**owner);
    if (!time) return std::unexpected(time.error());
    auto offer = text_offer((*owner)->atoms, text);
    if (!offer) return std::unexpected(offer.error());
    auto handle = start_clipboard_owner(*owner, std::move(*offer), *time);
    if (!handle) return std::unexpected(handle.error());
    serving_ = std::move(*handle);
    return {};
  }

 private:
  explicit ClipboardHandle(XConnection display) : display_(std::move(display)) {}
  XConnection display_;
  std::optional<OwnerHandle> serving_;
};

// One handle for the process, kept from one copy to the next.
base::PoisonLock<std::optional<ClipboardHandle>>& slot() {
  static base::PoisonLock<std::optional<ClipboardHandle>> s;
  return s;
}

std::expected<void, base::Error> library_attempt(std::string_view text) {
  auto guard = slot().lock();
  // A copy that ended abnormally may have left the handle half set.
  if (guard.poisoned()) return std::unexpected(base::Error("clipboard service stopped unexpectedly"));
  std::optional<ClipboardHandle>& handle = *guard;
  if (!handle) {
    auto opened = ClipboardHandle::open();
    if (!opened) return std::unexpected(opened.error().context("could not open the clipboard"));
    handle = std::move(*opened);
  }
  auto first = handle->set_text(text);
  if (first) return {};
  handle.reset();
  auto fresh = ClipboardHandle::open();
  if (!fresh) return std::unexpected(first.error().context("could not reconnect to the clipboard"));
  handle = std::move(*fresh);
  auto second = handle->set_text(text);
  if (second) return {};
  return std::unexpected(second.error().context("could not copy the transcript"));
}

}  // namespace

std::expected<void, base::Error> copy_with_wl_copy(std::string_view text) {
  auto attempt = library_attempt(text);
  if (attempt || !session_is_wayland()) return attempt;
  return run_wl_copy(text);
}

}  // namespace talvo::platform
