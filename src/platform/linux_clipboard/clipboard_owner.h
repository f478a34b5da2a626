#pragma once
// The application's own CLIPBOARD owner: a connection with an unmapped window
// and the thread x11-clipboard-owner that answers other clients' requests.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "base/error.h"
#include "platform/linux/x11.h"
#include "platform/linux_clipboard/clipboard_atoms.h"
#include "platform/linux_clipboard/clipboard_entry.h"

namespace talvo::platform {

using Instant = std::chrono::steady_clock::time_point;

// Shared and never changed after creation.
struct ClipboardOwner {
  XConnection conn;
  std::size_t max_request_bytes = 0;  // with BIG-REQUESTS when the server has it
  xcb_window_t window = 0;
  ClipboardAtoms atoms;
  std::uint32_t resource_mask = 0;
};

// What the owner thread serves; replaced once when the old clipboard is restored.
struct ClipboardOffer {
  std::shared_mutex lock;
  std::vector<ClipboardEntry> entries;
};

// When and by whom the offered text was read after the keystrokes.
struct PasteReadState {
  std::mutex lock;
  std::condition_variable delivered;
  std::optional<Instant> armed_at;
  std::optional<Instant> first_read;
  std::optional<Instant> target_read;
  std::uint32_t target_client = 0;
  std::uint32_t resource_mask = 0;
};

// The live owner: shared records and the owner thread. Dropping the handle
// lets the thread run on until another client takes CLIPBOARD.
class OwnerHandle {
 public:
  OwnerHandle(std::shared_ptr<const ClipboardOwner> owner, std::shared_ptr<ClipboardOffer> offer,
              std::shared_ptr<std::atomic<bool>> stopped, std::shared_ptr<PasteReadState> read_state,
              std::thread thread, xcb_timestamp_t claimed_at);
  OwnerHandle(OwnerHandle&&) noexcept = default;
  OwnerHandle& operator=(OwnerHandle&&) noexcept;
  ~OwnerHandle();

  const std::shared_ptr<const ClipboardOwner>& owner() const { return owner_; }
  const std::shared_ptr<ClipboardOffer>& offer() const { return offer_; }
  const std::shared_ptr<std::atomic<bool>>& stopped() const { return stopped_; }
  const std::shared_ptr<PasteReadState>& read_state() const { return read_state_; }
  // The server time of the claim: giving CLIPBOARD up at that time can't undo a newer owner's claim.
  xcb_timestamp_t claimed_at() const { return claimed_at_; }

 private:
  std::shared_ptr<const ClipboardOwner> owner_;
  std::shared_ptr<ClipboardOffer> offer_;
  std::shared_ptr<std::atomic<bool>> stopped_;
  std::shared_ptr<PasteReadState> read_state_;
  std::thread thread_;
  xcb_timestamp_t claimed_at_ = 0;
};

// Opens the owner connection and window and interns the atoms. `connect_text`
// is the message of a failed connection.
std::expected<std::shared_ptr<const ClipboardOwner>, base::Error> open_clipboard_owner(
    const char* connect_text);

// Asks the server for its current time through a property change on the owner window.
std::expected<xcb_timestamp_t, base::Error> server_timestamp(const ClipboardOwner& owner);

// The text as UTF8_STRING, the text/plain types, TEXT and (for Latin-1 text) STRING.
std::expected<std::vector<ClipboardEntry>, base::Error> text_offer(const ClipboardAtoms& atoms,
                                                                   std::string_view text);

// The window that owns CLIPBOARD now, asked on the owner's connection.
std::expected<xcb_window_t, base::Error> current_clipboard_owner(const ClipboardOwner& owner, std::string send_text,
                                                                 std::string read_text);

// Starts the owner thread, claims CLIPBOARD at `timestamp` and checks the claim.
std::expected<OwnerHandle, base::Error> start_clipboard_owner(std::shared_ptr<const ClipboardOwner> owner,
                                                              std::vector<ClipboardEntry> entries,
                                                              xcb_timestamp_t timestamp);

// The body of x11-clipboard-owner. `stopped` is set, and waiters on it woken,
// when the thread ends.
void serve_clipboard_transfer(std::shared_ptr<const ClipboardOwner> owner,
                              std::shared_ptr<ClipboardOffer> offer,
                              std::shared_ptr<std::atomic<bool>> stopped,
                              std::shared_ptr<PasteReadState> read_state, xcb_timestamp_t timestamp);

}  // namespace talvo::platform
