#pragma once
// The reading side of one paste: a private connection that copies every target
// of the current CLIPBOARD owner and notices when the owner changes meanwhile.

#include <xcb/xcb.h>

#include <chrono>
#include <expected>
#include <optional>
#include <vector>

#include "base/error.h"
#include "platform/linux/x11.h"
#include "platform/linux_clipboard/clipboard_atoms.h"
#include "platform/linux_clipboard/clipboard_entry.h"
#include "platform/linux_clipboard/snapshot_budget.h"

namespace talvo::platform {

struct ClipboardReader {
  XConnection conn;
  xcb_window_t window = 0;
  ClipboardAtoms atoms;
  std::uint8_t xfixes_event_base = 0;
  bool changed = false;  // XFixes saw a new CLIPBOARD owner
  // The owner whose targets the last snapshot read; none before one succeeded.
  std::optional<xcb_window_t> snapshot_owner;
  // For each target's transfer; longer only in tests, where a loaded machine
  // must not decide the outcome.
  std::chrono::nanoseconds target_wait = kTargetWait;
  // For the whole snapshot; longer only in tests, as above.
  std::chrono::nanoseconds snapshot_wait = kSnapshotWait;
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
// Past the snapshot's budget (kSnapshotBytes, `snapshot_wait`) it stops
// reading, keeps what it has read and says so on stderr; it reads the plain
// text targets first, then the others in the owner's order, so that what the
// user most likely pastes next is what is kept. Then checks that the owner did
// not change meanwhile.
std::expected<std::vector<ClipboardEntry>, base::Error> snapshot_clipboard(ClipboardReader& reader,
                                                                           const std::optional<OwnServing>& own);

// The window that owns CLIPBOARD now (none: XCB_NONE).
std::expected<xcb_window_t, base::Error> clipboard_owner(ClipboardReader& reader);

// Whether CLIPBOARD is still held by `owner` with what it held when this
// reader started watching: no XFixes notice of a new claim has come (an
// owner claiming again from the same window counts as new), and `owner` is
// its owner now.
std::expected<bool, base::Error> same_owner(ClipboardReader& reader, xcb_window_t owner);

// One target's bytes, within its own wait and size limit and, when `left` is
// given, within what is left of the snapshot's budget (an error that carries
// SnapshotBudgetSpent when that runs out first).
std::expected<PropertyValue, base::Error> materialize_target(ClipboardReader& reader, xcb_atom_t target,
                                                             const std::optional<SnapshotLeft>& left = std::nullopt);

// The next event other than an XFixes notice about CLIPBOARD (which sets `changed`).
std::expected<xcb_generic_event_t*, base::Error> next_reader_event(ClipboardReader& reader, Deadline deadline);

// The bounds of one target's transfer: its own wait and the target limit, or
// what is left of the snapshot's budget where that is less.
struct TransferBound {
  Deadline deadline;
  std::size_t bytes = kClipboardTargetLimit;
  bool deadline_is_budget = false;
  bool bytes_are_budget = false;
};

// The chunks of an INCR transfer; `announced` is the size the owner's marker gave.
std::expected<PropertyValue, base::Error> read_incr_transfer(ClipboardReader& reader, xcb_atom_t property,
                                                             std::size_t announced, const TransferBound& bound);

}  // namespace talvo::platform
