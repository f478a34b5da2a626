/*
 * Carries out the portal's clipboard exchanges as operations that are polled until they finish. A
 * bus call returns a pipe descriptor, and_then passes it to a stage that reads or writes without
 * blocking, and that stage keeps its progress between polls. Owner changes are taken from the
 * session's queue and recorded in `owner`; `offered` is filled when setting or restoring the
 * selection and looked up when the portal asks for data. The operations refer to the session, so
 * it must outlive them.
 */
#include "platform/linux_wayland/clipboard_transfers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"

namespace talvo::platform {
namespace {
using dbus_layer::Op;
using dbus_layer::Poll;

base::Error os_error(int code) {
  return base::Error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
}

// The descriptor of a transfer, non-blocking and watched by the reactor. The
// watch is dropped before the descriptor is closed.
struct Transfer {
  base::UniqueFd fd;
  dbus_layer::Registration watch;
  ~Transfer() { watch.reset(); }
  Transfer() = default;
  Transfer(Transfer&&) noexcept = default;
  // The watch goes first: assigning the descriptor closes the old one, which must no longer be
  // watched by then. Assigning an empty Transfer is how the operations below close their pipe.
  Transfer& operator=(Transfer&& o) noexcept {
    watch.reset();
    watch = std::move(o.watch);
    fd = std::move(o.fd);
    return *this;
  }
};

std::expected<int, base::Error> take_fd(sdbus::MethodReply& reply) {
  try {
    sdbus::UnixFd fd;
    reply >> fd;
    if (!reply || !fd.isValid()) return std::unexpected(base::Error("the desktop returned no clipboard descriptor"));
    // The caller now owns the raw descriptor and has to wrap it; open_transfer does so before
    // anything can fail.
    return fd.release();
  } catch (const sdbus::Error& e) {
    return std::unexpected(dbus_layer::from_sdbus(e));
  }
}

std::expected<Transfer, base::Error> open_transfer(dbus_layer::Reactor& reactor, int raw, std::uint32_t events) {
  Transfer t;
  t.fd = base::UniqueFd(raw);
  const int flags = ::fcntl(raw, F_GETFL);
  if (flags < 0 || ::fcntl(raw, F_SETFL, flags | O_NONBLOCK) < 0) return std::unexpected(os_error(errno));
  // The callback is empty because readiness only has to wake the reactor; the operation then tries
  // the pipe again when polled.
  t.watch = dbus_layer::Registration(reactor, reactor.watch(raw, events, [](std::uint32_t) {}));
  return t;
}

// A write to a pipe whose reader has gone gives EPIPE instead of ending the process.
ssize_t write_quietly(int fd, const char* data, std::size_t size) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  const ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  // The blocked SIGPIPE is still pending after EPIPE. It is taken off with a zero wait, or
  // restoring the mask would deliver it and could end the process.
  if (n < 0 && saved == EPIPE) {
    const timespec none{0, 0};
    sigtimedwait(&pipe_set, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // The signal calls may have changed errno, and callers decide by it.
  errno = saved;
  return n;
}

// Runs `first`; when it succeeds, `next` makes the operation that follows.
template <class U, class T, class F>
Op<U> and_then(Op<T> first, F next) {
  return Op<U>([first = std::move(first), next = std::move(next), second = Op<U>()]() mutable -> Poll<U> {
    // `first` is live only during the first stage. An error there ends the whole operation without
    // calling `next`. After success it is dropped and `second` is polled in the same pass, so a
    // stage that is already complete needs no further wake-up.
    if (first.live()) {
      auto polled = first.poll();
      if (!polled) return std::nullopt;
      first.drop();
      if (!*polled) return std::unexpected(std::move(polled->error()));
      if constexpr (std::is_void_v<T>) {
        second = next();
      } else {
        second = next(std::move(**polled));
      }
    }
    return second.poll();
  });
}

}  // namespace

// Waits for one owner change and records it without judging who owns the clipboard;
// confirm_selection_owner does the same and then checks the owner.
Op<void> record_next_owner_change(ClipboardSession& session) {
  return dbus_layer::map<void>(next_item(session.owner_changes, session.closed),
                               [&session](OwnerChange change) -> std::expected<void, base::Error> {
                                 session.record(std::move(change));
                                 return {};
                               });
}

std::expected<void, base::Error> drain_owner_changes(ClipboardSession& session) {
  // Signals the bus has already delivered to this connection count as available.
  if (session.reactor != nullptr) session.reactor->run_once(std::chrono::milliseconds(0));
  auto& items = session.owner_changes->items;
  while (!items.empty()) {
    auto item = std::move(items.front());
    items.pop_front();
    // Stops at the first malformed signal; changes recorded before it stay recorded and later ones
    // stay queued.
    if (!item) return std::unexpected(std::move(item.error()));
    session.record(std::move(*item));
  }
  // Checked after the queue, so changes that came in before the portal left are still recorded.
  if (session.closed()) return std::unexpected(base::Error("clipboard session closed"));
  return {};
}

Op<void> confirm_selection_owner(ClipboardSession& session) {
  return dbus_layer::map<void>(next_item(session.owner_changes, session.closed),
                               [&session](OwnerChange change) -> std::expected<void, base::Error> {
                                 session.record(std::move(change));
                                 // Losing ownership matters only while this session offers
                                 // something: then another client has replaced the formats. With
                                 // nothing offered, any owner is accepted.
                                 if (!session.owner.session_is_owner && !session.offered.empty()) {
                                   return std::unexpected(base::Error("the clipboard changed before automatic paste"));
                                 }
                                 return {};
                               });
}

Op<std::string> read_selection(ClipboardSession& session, std::string mime_type, std::uint64_t bytes_so_far) {
  auto call = session.method("SelectionRead");
  call.message << mime_type;
  // One byte over the budget lets the caller tell a full budget from an exceeded one. With nothing
  // read so far the cap is 134,217,729; once the budget is used up it is 1, and the min keeps the
  // subtraction from wrapping.
  const std::uint64_t cap = kClipboardBudget + 1 - std::min(bytes_so_far, kClipboardBudget);
  auto reading = and_then<std::string>(
      dbus_layer::call(*session.bus, std::move(call)), [&session, cap](sdbus::MethodReply reply) -> Op<std::string> {
        auto raw = take_fd(reply);
        if (!raw) return ready<std::string>(std::unexpected(raw.error()));
        auto transfer = open_transfer(*session.reactor, *raw, EPOLLIN);
        if (!transfer) return ready<std::string>(std::unexpected(transfer.error()));
        return Op<std::string>([t = std::move(*transfer), cap, data = std::string()]() mutable -> Poll<std::string> {
          char buffer[65536];
          // Reaching the cap ends the read as a success, just as end of file does, so the length
          // is what shows an overrun.
          while (data.size() < cap) {
            const std::size_t want = std::min<std::uint64_t>(sizeof buffer, cap - data.size());
            const ssize_t n = ::read(t.fd.get(), buffer, want);
            if (n > 0) {
              data.append(buffer, static_cast<std::size_t>(n));
              continue;
            }
            if (n == 0) break;
            if (errno == EINTR) continue;
            // The pipe is empty for now; `data` stays in the closure and the next poll goes on
            // from there.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
            // Saved before the pipe is closed, since closing may change errno.
            const int code = errno;
            t = Transfer();
            return std::unexpected(os_error(code));
          }
          t = Transfer();
          return std::move(data);
        });
      });
  // The limit covers both the bus call and the reading of the pipe.
  return dbus_layer::race(std::move(reading), clipboard_timeout<std::string>(*session.reactor, session.clipboard_limit));
}

Op<void> set_selection(ClipboardSession& session, OfferedFormats formats) {
  auto call = session.method("SetSelection");
  std::vector<std::string> types;
  for (const auto& [type, bytes] : formats) types.push_back(type);
  call.message << std::map<std::string, sdbus::Variant>{{"mime_types", sdbus::Variant(types)}};
  return and_then<void>(dbus_layer::call(*session.bus, std::move(call)),
                        [&session, formats = std::move(formats)](sdbus::MethodReply) mutable -> Op<void> {
                          // Stored once the portal has accepted the call but before the
                          // confirmation, whose check depends on `offered` not being empty.
                          session.offered = std::move(formats);
                          return dbus_layer::race(confirm_selection_owner(session),
                                                  clipboard_timeout<void>(*session.reactor, session.clipboard_limit));
                        });
}

Op<void> restore_selection(ClipboardSession& session, OfferedFormats preserved) {
  // Recent changes are recorded first, so the ownership test below uses the latest owner known. If
  // another client has taken the clipboard, its content is left alone and the restore counts as
  // done.
  if (auto drained = drain_owner_changes(session); !drained) return ready<void>(std::unexpected(drained.error()));
  if (!session.owner.session_is_owner) return ready<void>({});
  // With nothing preserved, empty plain text is offered under two names that share one buffer, so
  // the transcript is no longer what a paste gets.
  if (preserved.empty()) {
    auto empty = std::make_shared<const std::string>();
    preserved.emplace("text/plain;charset=utf-8", empty);
    preserved.emplace("text/plain", empty);
  }
  // Set before the call as well, so a transfer request served while it is under way already gets
  // the preserved data. The copy shares the buffers.
  session.offered = preserved;
  return set_selection(session, std::move(preserved));
}

Op<void> write_selection(ClipboardSession& session, TransferRequest transfer) {
  auto found = session.offered.find(transfer.mime_type);
  // An unknown format fails here, before the portal is asked for a pipe.
  if (found == session.offered.end()) return ready<void>(std::unexpected(base::Error("unsupported clipboard format")));
  auto call = session.method("SelectionWrite");
  call.message << transfer.serial;
  return and_then<void>(
      dbus_layer::call(*session.bus, std::move(call)),
      [&session, bytes = found->second](sdbus::MethodReply reply) -> Op<void> {
        auto raw = take_fd(reply);
        if (!raw) return ready<void>(std::unexpected(raw.error()));
        auto transfer = open_transfer(*session.reactor, *raw, EPOLLOUT);
        if (!transfer) return ready<void>(std::unexpected(transfer.error()));
        // Written straight from the shared buffer.
        return Op<void>([t = std::move(*transfer), bytes, written = std::size_t{0}]() mutable -> Poll<void> {
          // An empty buffer skips the loop, so the pipe is closed at once and the reader sees an
          // empty value.
          while (written < bytes->size()) {
            const ssize_t n = write_quietly(t.fd.get(), bytes->data() + written, bytes->size() - written);
            if (n > 0) {
              written += static_cast<std::size_t>(n);
              continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
            const int code = errno;
            t = Transfer();
            // A write of zero bytes sets no errno, so it gets a message of its own.
            if (n == 0) return std::unexpected(base::Error("failed to write whole buffer"));
            return std::unexpected(os_error(code));
          }
          // Closing gives the reader its end of file, and does so before serve_transfer reports
          // the write as done.
          t = Transfer();
          return std::expected<void, base::Error>{};
        });
      });
}

Op<bool> serve_transfer(ClipboardSession& session, TransferRequest transfer) {
  auto writing = dbus_layer::race(write_selection(session, transfer),
                                  clipboard_timeout<void>(*session.reactor, session.clipboard_limit));
  return and_then<bool>(
      dbus_layer::then<bool>(std::move(writing), [](std::expected<void, base::Error> r) -> std::expected<bool, base::Error> {
        return r.has_value();
      }),
      [&session, serial = transfer.serial](bool success) -> Op<bool> {
        auto call = session.method("SelectionWriteDone");
        call.message << serial << success;
        return dbus_layer::map<bool>(dbus_layer::call(*session.bus, std::move(call)),
                                     [success](sdbus::MethodReply) -> std::expected<bool, base::Error> { return success; });
      });
}

}  // namespace talvo::platform
