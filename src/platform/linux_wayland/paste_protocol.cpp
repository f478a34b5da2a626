/*
 * Carries out pastes one at a time on the thread that holds the portal session. run_paste_loop
 * waits for an owner change, a transfer request or a paste request; for a paste, paste_once reads
 * the present formats, offers the transcript instead, sends Ctrl+V, serves reads until the read
 * wait is over and offers the old formats again. Once the transcript's offer has been attempted,
 * every path leaves through restore(), which can replace the paste's answer with its own failure.
 * The steps share the ClipboardSession in PasteLoop, whose change count tells whether the owner
 * moved during reading.
 */
#include "platform/linux_wayland/paste_protocol.h"

#include <optional>

#include "paste/errors/paste_errors.h"
#include "platform/linux_wayland/clipboard_transfers.h"
#include "platform/linux_wayland/paste_flags.h"
#include "platform/linux_wayland/paste_waits.h"
#include "platform/linux_wayland/portal_request.h"

namespace talvo::platform {
namespace {
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMostTypes = 256;
constexpr const char* kFileTransfer = "application/vnd.portal.filetransfer";
constexpr const char* kTextUtf8 = "text/plain;charset=utf-8";
constexpr const char* kText = "text/plain";
constexpr std::int32_t kControlL = 65507;
constexpr std::int32_t kLetterV = 118;

template <class T>
std::expected<T, base::Error> wait(PasteLoop& loop, dbus_layer::Op<T> op) {
  return await(loop.portal, std::move(op), loop.stop);
}

// The paste must not go on: the controller dropped its pastes, or a dictation records.
std::optional<base::Error> interrupted(std::uint64_t generation) {
  // Cancellation is tested first: an outdated paste met by a recording ends as cancelled, not as
  // PasteBusy, which callers take as a reason to ask again.
  if (generation != paste_generation().load()) return base::Error("automatic paste was cancelled");
  if (recording_flag().load()) return base::Error::of(paste::PasteBusy{});
  return std::nullopt;
}

std::expected<OfferedFormats, base::Error> read_formats(PasteLoop& loop) {
  ClipboardSession& session = loop.session;
  if (auto drained = drain_owner_changes(session); !drained) return std::unexpected(drained.error());
  // The session offers the clipboard itself (the formats it restored): nothing to read.
  if (session.owner.session_is_owner) return session.offered;
  // A copy, so the list being walked stays the same whatever the waits below do to session.owner.
  const std::vector<std::string> types = session.owner.mime_types;
  if (types.size() > kMostTypes) {
    return std::unexpected(base::Error("the clipboard advertises too many formats to preserve safely"));
  }
  OfferedFormats preserved;
  std::uint64_t total = 0;
  for (const std::string& type : types) {
    if (type == kFileTransfer) {
      return std::unexpected(
          base::Error("the clipboard contains a file-transfer session that cannot be restored safely"));
    }
    auto event = wait(loop, read_format_or_change(session, type, total));
    if (!event) return std::unexpected(event.error());
    if (auto* changed = std::get_if<OwnerChange>(&*event)) {
      session.record(std::move(*changed));
      return std::unexpected(base::Error("the clipboard changed"));
    }
    auto& read = std::get<FormatRead>(*event);
    total += read.bytes.size();
    // The sum over all formats counts, and a sum equal to the budget still passes.
    if (total > kClipboardBudget) return std::unexpected(base::Error("the clipboard is too large to preserve safely"));
    preserved[type] = std::make_shared<const std::string>(std::move(read.bytes));
  }
  // A change may have arrived after the last read ended. If draining moves the count, the formats
  // just read belong to an earlier owner and must not be restored later.
  const std::uint64_t before = session.change_count;
  if (auto drained = drain_owner_changes(session); !drained) return std::unexpected(drained.error());
  if (session.change_count != before) return std::unexpected(base::Error("the clipboard changed"));
  return preserved;
}

// State 1 presses the key and 0 releases it. Waiting for each reply keeps the key events in the
// order of the calls.
std::expected<void, base::Error> send_key(PasteLoop& loop, std::int32_t keysym, std::uint32_t state) {
  auto call = loop.portal.method("org.freedesktop.portal.RemoteDesktop", "NotifyKeyboardKeysym");
  call.message << sdbus::ObjectPath(loop.session.session_handle) << std::map<std::string, sdbus::Variant>{} << keysym
               << state;
  auto reply = wait(loop, dbus_layer::call(loop.portal.bus(), std::move(call)));
  if (!reply) return std::unexpected(reply.error());
  return {};
}

// Ctrl+V; the first failure, with v and Control released whatever happened.
std::optional<base::Error> press_ctrl_v(PasteLoop& loop) {
  std::optional<base::Error> first;
  auto note = [&first](std::expected<void, base::Error> r) {
    if (!r && !first) first = r.error();
  };
  auto control = send_key(loop, kControlL, 1);
  const bool control_down = control.has_value();
  note(std::move(control));
  // Without Control held down, the target would get a plain v typed into it.
  if (control_down) note(send_key(loop, kLetterV, 1));
  // The releases do not depend on the presses, because a press can have taken effect although its
  // call failed, and a key left down would disturb the user's typing.
  note(send_key(loop, kLetterV, 0));
  note(send_key(loop, kControlL, 0));
  return first;
}

// Serves the desktop until the deadline; the first read of a text type, or an error.
std::expected<std::optional<Clock::time_point>, base::Error> wait_for_read(PasteLoop& loop) {
  // Fixed once, so that a stream of events cannot extend the wait.
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(loop.timings.read_wait);
  std::optional<Clock::time_point> read;
  while (Clock::now() < deadline) {
    auto event = wait(loop, wait_paste_event(loop.session, deadline));
    if (!event) return std::unexpected(event.error());
    if (std::holds_alternative<DeadlinePassed>(*event)) break;
    if (auto* change = std::get_if<OwnerChange>(&*event)) {
      loop.session.record(std::move(*change));
      continue;
    }
    const TransferRequest transfer = std::get<TransferRequest>(*event);
    auto written = wait(loop, serve_transfer(loop.session, transfer));
    if (!written) return std::unexpected(written.error());
    // Serving goes on until the deadline even after a read, as the target may ask for further
    // types. A read of another type, or a write that did not complete, does not count as the
    // transcript being read.
    if (*written && (transfer.mime_type == kText || transfer.mime_type == kTextUtf8) && !read) read = Clock::now();
  }
  return read;
}

// Hands the paste's answer back unchanged when the old formats are offered again; a failure to do
// so replaces it, whether it was a success or an error.
PasteAnswer restore(PasteLoop& loop, OfferedFormats preserved, PasteAnswer answer) {
  auto restored = wait(loop, restore_selection(loop.session, std::move(preserved)));
  if (restored) return answer;
  auto failed = restored.error().context("Could not restore the clipboard after paste");
  // Only a paste that reached the target is the restoration's failure alone; otherwise
  // the text was not pasted and the caller must still offer to copy it.
  if (answer) return std::unexpected(paste::as_restore_failure(failed));
  return std::unexpected(std::move(failed));
}

void deliver(SharedPasteSlot& shared, PasteAnswer answer) {
  std::lock_guard guard(shared.lock);
  // This is the lock send() holds, so the next send() sees either no result or a whole one.
  if (shared.slot.pending) shared.slot.pending->result = std::move(answer);
}

}  // namespace

PasteAnswer paste_once(PasteLoop& loop, const PasteRequest& request) {
  const std::uint64_t generation = request.generation;
  if (auto stop = interrupted(generation)) return std::unexpected(*stop);

  auto preserved = read_formats(loop);
  if (!preserved) return std::unexpected(preserved.error().context("could not preserve the clipboard"));

  auto text = std::make_shared<const std::string>(request.text);
  OfferedFormats transcript{{kTextUtf8, text}, {kText, text}};

  // Reading the formats can take a while, so the flags are looked at again. Nothing has been
  // offered yet, which is why a plain return is enough here and not after the offer.
  if (auto stop = interrupted(generation)) return std::unexpected(*stop);

  if (auto offered = wait(loop, set_selection(loop.session, std::move(transcript))); !offered) {
    return restore(loop, std::move(*preserved), std::unexpected(offered.error()));
  }

  if (auto stop = interrupted(generation)) return restore(loop, std::move(*preserved), std::unexpected(*stop));

  // The error is kept rather than returned, so that transfers are still served. A session error
  // outranks it below, and it outranks a read: if a key call failed, the answer is an error even
  // when the text was read.
  const auto keystroke_error = press_ctrl_v(loop);
  auto read = wait_for_read(loop);
  PasteAnswer answer = std::unexpected(base::Error("the app did not read the transcript"));
  if (!read) {
    answer = std::unexpected(read.error());
  } else if (keystroke_error) {
    answer = std::unexpected(*keystroke_error);
  } else if (*read) {
    answer = **read;
  }
  return restore(loop, std::move(*preserved), std::move(answer));
}

std::expected<void, base::Error> run_paste_loop(PasteLoop& loop) {
  loop.session.clipboard_limit = loop.timings.clipboard;
  while (true) {
    auto event = wait(loop, wait_idle_event(loop.session, loop.requests));
    if (!event) return std::unexpected(event.error());
    if (auto* change = std::get_if<OwnerChange>(&*event)) {
      loop.session.record(std::move(*change));
    } else if (auto* transfer = std::get_if<TransferRequest>(&*event)) {
      auto served = wait(loop, serve_transfer(loop.session, *transfer));
      // A transfer that merely was not written gives false and the loop goes on; only an error
      // ends it.
      if (!served) return std::unexpected(served.error());
    } else {
      auto answer = paste_once(loop, std::get<PasteRequest>(*event));
      // A stop during the paste discards its answer and ends the loop with PortalStopped, which
      // the service thread does not report.
      if (loop.stop && loop.stop()) return std::unexpected(base::Error::of(PortalStopped{}));
      deliver(loop.shared, std::move(answer));
    }
  }
}

}  // namespace talvo::platform
