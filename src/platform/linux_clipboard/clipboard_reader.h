#pragma once
// The reading side of one paste: a private connection that copies every target
// of the current CLIPBOARD owner and notices when the owner changes meanwhile.

#include <xcb/xcb.h>

#include <chrono>
#include <expected>
#include <vector>

#include "base/error.h"
#include "platform/linux/x11.h"
#include "platform/linux_clipboard/clipboard_atoms.h"
#include "platform/linux_clipboard/clipboard_entry.h"

namespace talvo::platform {

struct ClipboardReader {
  XConnection conn;
  xcb_window_t window = 0;
  ClipboardAtoms atoms;
  std::uint8_t xfixes_event_base = 0;
  bool changed = false;  // XFixes saw a new CLIPBOARD owner
  // For each target's transfer; longer only in tests, where a loaded machine
  // must not decide the outcome.
  std::chrono::nanoseconds target_wait = kTargetWait;
};

using Deadline = std::chrono::steady_clock::time_point;

// Connects, creates the reader window, interns the atoms and starts XFixes monitoring.
std::expected<ClipboardReader, base::Error> open_clipboard_reader();

// Our own owner that serves the clipboard kept from an earlier paste.
struct OwnServing {
  xcb_window_t window = 0;
  std::vector<ClipboardEntry> entries;
};

// Every target the current owner offers, in its order; empty when nobody owns CLIPBOARD.
// When the owner is `own`, its entries are taken as they are, without a transfer.
// Then checks that the owner did not change meanwhile.
std::expected<std::vector<ClipboardEntry>, base::Error> snapshot_clipboard(ClipboardReader& reader,
                                                                           const std::optional<OwnServing>& own);

std::expected<PropertyValue, base::Error> materialize_target(ClipboardReader& reader, xcb_atom_t target);

// The next event other than an XFixes notice about CLIPBOARD (which sets `changed`).
std::expected<xcb_generic_event_t*, base::Error> next_reader_event(ClipboardReader& reader, Deadline deadline);

// The chunks of an INCR transfer; `announced` is the size the owner's marker gave.
std::expected<PropertyValue, base::Error> read_incr_transfer(ClipboardReader& reader, xcb_atom_t property,
                                                             std::size_t announced, Deadline deadline);

}  // namespace talvo::platform
