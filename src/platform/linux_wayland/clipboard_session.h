#pragma once
// The clipboard side of the portal paste session: who owns the clipboard, what
// this session offers, and the two signal streams the desktop sends for it.

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "base/error.h"
#include "dbus_layer/async.h"
#include "dbus_layer/bus.h"

namespace talvo::platform {

inline constexpr const char* kClipboardInterface = "org.freedesktop.portal.Clipboard";

struct OwnerChange {
  std::vector<std::string> mime_types;
  bool session_is_owner = false;
  bool operator==(const OwnerChange&) const = default;
};

struct TransferRequest {
  std::string mime_type;
  std::uint32_t serial = 0;
  bool operator==(const TransferRequest&) const = default;
};

// Bytes shared by every format that stands for them; never changed once made.
using Bytes = std::shared_ptr<const std::string>;
// Ascending byte order of the types is the order in which they are offered.
using OfferedFormats = std::map<std::string, Bytes>;

// Items of one signal stream, queued as the bus delivers them.
template <class T>
struct SignalQueue {
  std::deque<std::expected<T, base::Error>> items;
};

struct ClipboardSession {
  dbus_layer::Reactor* reactor = nullptr;
  dbus_layer::Bus* bus = nullptr;
  std::string portal;          // the portal's unique bus name
  std::string session_handle;  // the RemoteDesktop session
  OwnerChange owner;
  std::uint64_t change_count = 0;
  std::shared_ptr<SignalQueue<OwnerChange>> owner_changes = std::make_shared<SignalQueue<OwnerChange>>();
  std::shared_ptr<SignalQueue<TransferRequest>> transfers = std::make_shared<SignalQueue<TransferRequest>>();
  // True once the streams can bring nothing more (the portal left the bus).
  std::function<bool()> closed = [] { return false; };
  OfferedFormats offered;
  // The time limit of each clipboard exchange; shorter only in tests.
  std::chrono::nanoseconds clipboard_limit = std::chrono::seconds(3);
  // Keeps the signal subscriptions alive.
  std::vector<dbus_layer::Subscription> subscriptions;

  // Replaces `owner` and counts the change.
  void record(OwnerChange change) {
    owner = std::move(change);
    ++change_count;
  }
  // A Clipboard method call on the portal.
  dbus_layer::Bus::Call method(const std::string& member) const;
};

// Reading a SelectionOwnerChanged or SelectionTransfer body.
std::expected<OwnerChange, base::Error> parse_owner_changed(sdbus::Message& message);
std::expected<TransferRequest, base::Error> parse_transfer(sdbus::Message& message);

// Subscribes to both signals of `session`'s portal (sender-bound), owner changes first.
std::expected<void, base::Error> subscribe_clipboard_signals(ClipboardSession& session);

// The next item of a stream; "clipboard session closed" once the stream has ended.
template <class T>
dbus_layer::Op<T> next_item(std::shared_ptr<SignalQueue<T>> queue, std::function<bool()> closed) {
  return dbus_layer::Op<T>([queue = std::move(queue), closed = std::move(closed)]() -> dbus_layer::Poll<T> {
    if (!queue->items.empty()) {
      auto item = std::move(queue->items.front());
      queue->items.pop_front();
      return item;
    }
    if (closed()) return std::unexpected(base::Error("clipboard session closed"));
    return std::nullopt;
  });
}

}  // namespace talvo::platform
