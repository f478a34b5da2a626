#pragma once
// The paste service's combined waits: each races two sides, polled in a random
// order on every wake-up, and the loser is dropped at once.

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "dbus_layer/async.h"
#include "platform/linux_wayland/clipboard_session.h"
#include "platform/linux_wayland/paste_request.h"

namespace talvo::platform {

struct DeadlinePassed {
  bool operator==(const DeadlinePassed&) const = default;
};
struct FormatRead {
  std::string bytes;
};

// Request, OwnerChanged or Transfer.
using IdleEvent = std::variant<PasteRequest, OwnerChange, TransferRequest>;
// OwnerChanged, Transfer or Deadline.
using PasteWaitEvent = std::variant<OwnerChange, TransferRequest, DeadlinePassed>;
// Read or Changed.
using ReadOrChange = std::variant<FormatRead, OwnerChange>;

dbus_layer::Op<IdleEvent> next_clipboard_event(ClipboardSession& session);
dbus_layer::Op<IdleEvent> wait_idle_event(ClipboardSession& session, RequestReceiver& requests);
dbus_layer::Op<PasteWaitEvent> next_transfer_or_deadline(ClipboardSession& session,
                                                         std::chrono::steady_clock::time_point deadline);
dbus_layer::Op<PasteWaitEvent> wait_paste_event(ClipboardSession& session,
                                                std::chrono::steady_clock::time_point deadline);
dbus_layer::Op<ReadOrChange> read_format_or_change(ClipboardSession& session, std::string mime_type,
                                                   std::uint64_t bytes_so_far);

// The types `wl-paste --list-types` names, or its failure, within `limit`.
std::expected<std::vector<std::string>, base::Error> list_types_with_timeout(std::chrono::nanoseconds limit);

}  // namespace talvo::platform
