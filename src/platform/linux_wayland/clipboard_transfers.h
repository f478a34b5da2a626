#pragma once
// The clipboard operations of the portal paste session. The data never passes
// through the bus: for every transfer the portal hands out a pipe, and the side
// holding the data writes it there while the other side reads.

#include <cstdint>
#include <expected>
#include <string>

#include "base/error.h"
#include "dbus_layer/async.h"
#include "platform/linux_wayland/clipboard_session.h"

namespace talvo::platform {

// 128 MiB: the most that one preservation of the clipboard may hold.
inline constexpr std::uint64_t kClipboardBudget = 134'217'728;

// Never succeeds: "the desktop clipboard operation timed out" after `limit`.
template <class T>
dbus_layer::Op<T> clipboard_timeout(dbus_layer::Reactor& reactor, std::chrono::nanoseconds limit) {
  return dbus_layer::fail_after<T>(reactor, limit, base::Error("the desktop clipboard operation timed out"));
}

// An operation that is complete from its first poll.
template <class T>
dbus_layer::Op<T> ready(std::expected<T, base::Error> value) {
  return dbus_layer::Op<T>([value = std::move(value)]() mutable -> dbus_layer::Poll<T> { return std::move(value); });
}

dbus_layer::Op<void> record_next_owner_change(ClipboardSession& session);
std::expected<void, base::Error> drain_owner_changes(ClipboardSession& session);
dbus_layer::Op<void> confirm_selection_owner(ClipboardSession& session);

// One format of the current clipboard, at most kClipboardBudget + 1 - bytes_so_far bytes.
dbus_layer::Op<std::string> read_selection(ClipboardSession& session, std::string mime_type,
                                           std::uint64_t bytes_so_far);
dbus_layer::Op<void> set_selection(ClipboardSession& session, OfferedFormats formats);
dbus_layer::Op<void> restore_selection(ClipboardSession& session, OfferedFormats preserved);
dbus_layer::Op<void> write_selection(ClipboardSession& session, TransferRequest transfer);
// Whether the data was written, after telling the portal.
dbus_layer::Op<bool> serve_transfer(ClipboardSession& session, TransferRequest transfer);

}  // namespace talvo::platform
