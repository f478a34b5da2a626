/*
 * Joins the clipboard session's queues, paste requests, a timer and a selection read into single
 * operations whose variant tells which side came first. A wait on three sources is a race inside a
 * race, built by passing one function's result to the next. The queue waits all take
 * session.closed along. The type listing stands apart: it returns a plain value, so the calling
 * thread is held until it ends.
 */
#include "platform/linux_wayland/paste_waits.h"

#include "platform/linux_clipboard/clipboard_program.h"
#include "platform/linux_wayland/clipboard_transfers.h"

namespace talvo::platform {
namespace {
using dbus_layer::map;
using dbus_layer::Op;

// Both sides of a race must have one result type, so each side's own value is wrapped in the
// shared variant first.
template <class Event, class T>
Op<Event> as_event(Op<T> op) {
  return map<Event>(std::move(op), [](T value) -> std::expected<Event, base::Error> { return Event(std::move(value)); });
}

}  // namespace

Op<IdleEvent> next_clipboard_event(ClipboardSession& session) {
  return dbus_layer::race(as_event<IdleEvent>(next_item(session.transfers, session.closed)),
                          as_event<IdleEvent>(next_item(session.owner_changes, session.closed)));
}

Op<IdleEvent> wait_idle_event(ClipboardSession& session, RequestReceiver& requests) {
  return dbus_layer::race(next_clipboard_event(session), as_event<IdleEvent>(requests.next()));
}

// The deadline is a point in time, so calling again after a transfer does not lengthen the total
// wait.
Op<PasteWaitEvent> next_transfer_or_deadline(ClipboardSession& session, std::chrono::steady_clock::time_point deadline) {
  auto sleeping = map<PasteWaitEvent>(dbus_layer::sleep_until(*session.reactor, deadline),
                                      []() -> std::expected<PasteWaitEvent, base::Error> { return DeadlinePassed{}; });
  return dbus_layer::race(std::move(sleeping), as_event<PasteWaitEvent>(next_item(session.transfers, session.closed)));
}

Op<PasteWaitEvent> wait_paste_event(ClipboardSession& session, std::chrono::steady_clock::time_point deadline) {
  return dbus_layer::race(next_transfer_or_deadline(session, deadline),
                          as_event<PasteWaitEvent>(next_item(session.owner_changes, session.closed)));
}

Op<ReadOrChange> read_format_or_change(ClipboardSession& session, std::string mime_type, std::uint64_t bytes_so_far) {
  auto reading = map<ReadOrChange>(read_selection(session, std::move(mime_type), bytes_so_far),
                                   [](std::string bytes) -> std::expected<ReadOrChange, base::Error> {
                                     return FormatRead{std::move(bytes)};
                                   });
  return dbus_layer::race(std::move(reading), as_event<ReadOrChange>(next_item(session.owner_changes, session.closed)));
}

std::expected<std::vector<std::string>, base::Error> list_types_with_timeout(std::chrono::nanoseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
  // With a limit of 3 s, a listing that fails after 1 s keeps its own error and one that fails at
  // 3 s becomes the timeout; a success is kept even if it comes late.
  auto listing = list_clipboard_types(deadline);
  // The listing's own failure at the limit is the timeout of the race around it.
  if (!listing && std::chrono::steady_clock::now() >= deadline) {
    listing = std::unexpected(base::Error("the desktop clipboard operation timed out"));
  }
  return clipboard_types_from(listing);
}

}  // namespace talvo::platform
