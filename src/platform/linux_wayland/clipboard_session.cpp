/*
 * Turns the portal's two clipboard signals into typed values and queues them on the session. The
 * handlers parse each message as it is delivered and push the result, errors included, so a
 * malformed signal reaches whoever takes the next item from the queue. Owner changes are walked by
 * hand because the format list may arrive wrapped in structures. Exceptions from sdbus stop at the
 * two parse functions and become a base::Error.
 */
#include "platform/linux_wayland/clipboard_session.h"

#include "platform/linux_wayland/portal_client.h"

namespace talvo::platform {
namespace {

base::Error incorrect_type() { return base::Error("the desktop sent a clipboard signal of an unexpected type"); }

// Length of the first complete type at the start of `signature`, 0 when malformed.
std::size_t complete_type_length(std::string_view signature) {
  // Recurses on nested types: "a{sv}" is 1 for the array plus 4 for "{sv}", so 5. An unclosed
  // "(as" or an array without an element type gives 0.
  if (signature.empty()) return 0;
  const char c = signature[0];
  if (c == 'a') {
    const std::size_t element = complete_type_length(signature.substr(1));
    return element == 0 ? 0 : element + 1;
  }
  if (c == '(' || c == '{') {
    const char close = c == '(' ? ')' : '}';
    std::size_t at = 1;
    while (at < signature.size() && signature[at] != close) {
      const std::size_t n = complete_type_length(signature.substr(at));
      if (n == 0) return 0;
      at += n;
    }
    return at < signature.size() ? at + 1 : 0;
  }
  return c == ')' || c == '}' ? 0 : 1;
}

// Reads the value of `mime_types`, the message standing inside its variant.
std::expected<std::vector<std::string>, base::Error> read_mime_types(sdbus::Message& m, std::string signature) {
  // A structure with exactly one field stands for that field, however deep.
  int structs = 0;
  // "(as)" holds one type of length 2, which equals 4 - 2, so it is unwrapped to "as". In "(ass)"
  // the first type also has length 2 but 3 are needed, so it stays a structure and is refused
  // below.
  while (signature.size() >= 2 && signature.front() == '(' && signature.back() == ')' &&
         complete_type_length(signature.substr(1)) == signature.size() - 2) {
    signature = signature.substr(1, signature.size() - 2);
    m.enterStruct(signature);
    ++structs;
  }
  // Anything but an array, and also a dictionary, counts as invalid formats; an array of another
  // element, such as "ai", gets the type error instead.
  if (signature.empty() || signature[0] != 'a' || signature.rfind("a{", 0) == 0) {
    return std::unexpected(base::Error("the desktop returned invalid clipboard formats"));
  }
  if (signature != "as") return std::unexpected(incorrect_type());
  std::vector<std::string> types;
  m >> types;
  // Leave every structure entered above, or the caller could not leave the variant around them.
  for (int i = 0; i < structs; ++i) m.exitStruct();
  return types;
}

std::expected<OwnerChange, base::Error> read_owner_changed(sdbus::Message& m) {
  sdbus::ObjectPath session;
  m >> session;
  if (!m) return std::unexpected(incorrect_type());
  std::string type, contents;
  m.peekType(type, contents);
  if (type != "a" || contents != "{sv}") return std::unexpected(incorrect_type());
  // A key that is absent keeps its default: no types, and not the owner.
  OwnerChange change;
  m.enterContainer("{sv}");
  while (true) {
    if (!m.enterDictEntry("sv")) {
      // Running out of entries marks the message as failed; the flag is cleared so that the
      // container can still be left.
      m.clearFlags();
      break;
    }
    std::string key;
    m >> key;
    if (key == "mime_types" || key == "session_is_owner") {
      // For a variant, peekType gives the signature of the value inside, which enterVariant needs.
      m.peekType(type, contents);
      m.enterVariant(contents);
      if (key == "mime_types") {
        auto types = read_mime_types(m, contents);
        if (!types) return std::unexpected(types.error());
        change.mime_types = std::move(*types);
      } else {
        if (contents != "b") return std::unexpected(incorrect_type());
        m >> change.session_is_owner;
      }
      m.exitVariant();
    } else {
      // An unknown value has to be read out, since an entry can be left only once it is consumed.
      sdbus::Variant ignored;
      m >> ignored;
    }
    m.exitDictEntry();
  }
  m.exitContainer();
  return change;
}

}  // namespace

dbus_layer::Bus::Call ClipboardSession::method(const std::string& member) const {
  auto call = bus->method(kPortalName, kPortalPath, kClipboardInterface, member);
  // The session handle is the first argument of each call built here; callers append theirs after
  // it.
  call.message << sdbus::ObjectPath(session_handle);
  return call;
}

std::expected<OwnerChange, base::Error> parse_owner_changed(sdbus::Message& message) {
  try {
    return read_owner_changed(message);
  } catch (const sdbus::Error&) {
    return std::unexpected(incorrect_type());
  }
}

std::expected<TransferRequest, base::Error> parse_transfer(sdbus::Message& message) {
  try {
    sdbus::ObjectPath session;
    TransferRequest transfer;
    message >> session >> transfer.mime_type >> transfer.serial;
    if (!message) return std::unexpected(incorrect_type());
    return transfer;
  } catch (const sdbus::Error&) {
    return std::unexpected(incorrect_type());
  }
}

std::expected<void, base::Error> subscribe_clipboard_signals(ClipboardSession& session) {
  auto owners = session.bus->subscribe(
      {session.portal, kPortalPath, kClipboardInterface, "SelectionOwnerChanged"},
      [queue = session.owner_changes](sdbus::Message& m) { queue->items.push_back(parse_owner_changed(m)); });
  if (!owners) return std::unexpected(owners.error());
  session.subscriptions.push_back(std::move(*owners));
  auto transfers = session.bus->subscribe(
      {session.portal, kPortalPath, kClipboardInterface, "SelectionTransfer"},
      [queue = session.transfers](sdbus::Message& m) { queue->items.push_back(parse_transfer(m)); });
  // On this failure the owner-change subscription is already stored and stays with the session.
  if (!transfers) return std::unexpected(transfers.error());
  session.subscriptions.push_back(std::move(*transfers));
  return {};
}

}  // namespace talvo::platform
