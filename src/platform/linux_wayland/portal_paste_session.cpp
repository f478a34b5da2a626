/*
 * Sets up the desktop session for automatic paste and stays in it until the paste loop ends.
 * Opening connects to the portal, checks its interfaces, registers the application where needed
 * and creates the session; the task then selects the keyboard, asks for the clipboard, starts the
 * session, learns what the clipboard holds and only then reports ready. The steps run in sequence
 * on one thread and share one PortalClient, which must outlive the clipboard session that borrows
 * its bus and reactor. A stop is passed back as a bare PortalStopped so that callers can tell it
 * from a failure.
 */
#include "platform/linux_wayland/portal_paste_session.h"

#include <cstdlib>
#include <filesystem>

#include "platform/linux_wayland/clipboard_transfers.h"
#include "platform/linux_wayland/paste_protocol.h"
#include "platform/linux_wayland/paste_waits.h"
#include "platform/linux_wayland/portal_client.h"
#include "platform/linux_wayland/portal_request.h"

namespace talvo::platform {
namespace {
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
using Options = std::map<std::string, sdbus::Variant>;

// Tells whether Talvo runs inside Flatpak or Snap; only outside them does it register its
// application id itself.
bool sandboxed() { return std::filesystem::exists("/.flatpak-info") || std::getenv("SNAP") != nullptr; }

// Only the success of the read counts, as a sign that the portal offers the interface; the version
// number is dropped.
std::expected<void, base::Error> read_version(PortalClient& portal, const char* interface) {
  auto call = portal.method("org.freedesktop.DBus.Properties", "Get");
  call.message << std::string(interface) << std::string("version");
  auto reply = portal.call(std::move(call));
  if (!reply) return std::unexpected(reply.error());
  return {};
}

// A request on the RemoteDesktop interface, waited for; a refusal is an error.
std::expected<PortalResponse, base::Error> ask(PortalClient& portal, dbus_layer::Op<PortalResponse> op,
                                               const std::string& what, const std::function<bool()>& stop) {
  // Two kinds of failure meet here: the operation's own error goes back unchanged, while an answer
  // with a code other than 0 arrives as a value and is turned into an error naming `what`.
  auto response = await(portal, std::move(op), stop);
  if (!response) return response;
  if (response->code != 0) return std::unexpected(refused(*response, what));
  return response;
}

// A missing key and a value of another type both give the fallback, so callers pass the one that
// means "not granted".
template <class T>
T result_or(const PortalResponse& response, const char* key, T fallback) {
  auto it = response.results.find(key);
  if (it == response.results.end() || !it->second.containsValueOfType<T>()) return fallback;
  return it->second.get<T>();
}

std::expected<void, base::Error> wayland_paste_task(PortalClient& portal, const std::string& handle,
                                                    RequestReceiver& requests, SharedPasteSlot& shared,
                                                    const PasteTimings& timings, const std::function<bool()>& stop) {
  {
    // The same token goes into the options and to request_op, which needs it to match the Response
    // to this request.
    const std::string token = portal.token();
    auto call = portal.method(kRemoteDesktop, "SelectDevices");
    call.message << sdbus::ObjectPath(handle)
                 << Options{{"handle_token", sdbus::Variant(token)},
                            {"types", sdbus::Variant(std::uint32_t{1})},
                            {"persist_mode", sdbus::Variant(std::uint32_t{1})}};
    const char* what = "the desktop could not select the keyboard for automatic paste";
    if (auto r = ask(portal, request_op(portal, std::move(call), token, what), what, stop); !r) {
      return std::unexpected(r.error());
    }
  }
  {
    auto call = portal.method(kClipboardInterface, "RequestClipboard");
    call.message << sdbus::ObjectPath(handle) << Options{};
    // This method takes no handle_token and has no Response to wait for, so a plain call is
    // enough. It must come before Start, as the portal takes clipboard requests only for a session
    // not yet started.
    if (auto r = portal.call(std::move(call)); !r) {
      if (r.error().is<PortalStopped>()) return std::unexpected(r.error());
      return std::unexpected(r.error().context("the desktop cannot grant clipboard access for automatic paste"));
    }
  }
  ClipboardSession session;
  // These are borrowed pointers, and `closed` holds a reference to the portal too. Through
  // `closed` the clipboard waits learn that the portal has left the bus.
  session.reactor = &portal.reactor();
  session.bus = &portal.bus();
  session.portal = portal.portal();
  session.session_handle = handle;
  session.closed = [&portal] { return portal.portal_gone(); };
  session.clipboard_limit = timings.clipboard;
  // Subscribing before Start matters: the desktop may announce the clipboard's owner as soon as
  // the session runs, and a later subscription could miss it.
  if (auto subscribed = subscribe_clipboard_signals(session); !subscribed) return std::unexpected(subscribed.error());
  {
    const std::string token = portal.token();
    auto call = portal.method(kRemoteDesktop, "Start");
    call.message << sdbus::ObjectPath(handle) << std::string() << Options{{"handle_token", sdbus::Variant(token)}};
    const char* what = "the desktop did not start the automatic paste session";
    // The user may be reading the permission dialog, so this step has its own long limit, 120 s by
    // default, instead of the clipboard's.
    auto started = dbus_layer::race(request_op(portal, std::move(call), token, what),
                                    clipboard_timeout<PortalResponse>(portal.reactor(), timings.start));
    auto response = ask(portal, std::move(started), what, stop);
    if (!response) return std::unexpected(response.error());
    // The answer is a bit mask and the keyboard is its lowest bit: 1 and 3 pass, while 2 or a
    // missing entry, read as 0, fails.
    if ((result_or<std::uint32_t>(*response, "devices", 0) & 1) == 0) {
      return std::unexpected(base::Error("keyboard control was not allowed"));
    }
    // Checked apart from the keyboard, since the session can start without the clipboard.
    if (!result_or<bool>(*response, "clipboard_enabled", false)) {
      return std::unexpected(base::Error("clipboard access was not allowed"));
    }
  }
  auto initial = await(portal,
                       dbus_layer::race(record_next_owner_change(session),
                                        clipboard_timeout<void>(portal.reactor(), timings.announcement)),
                       stop);
  if (!initial) {
    // Only a stop ends the task here. Any other failure, the timeout included, falls back to the
    // listing, so with the default limits readiness can come about six seconds after Start.
    if (initial.error().is<PortalStopped>()) return initial;
    // The desktop did not say what the clipboard holds: ask the clipboard program.
    auto types = list_types_with_timeout(timings.clipboard);
    if (!types) return std::unexpected(types.error());
    session.owner.mime_types = std::move(*types);
  }
  {
    // Ready is set only once the clipboard's types are known. The block frees the lock before the
    // loop starts; held longer, it would shut the UI thread out of the slot for the whole session.
    std::lock_guard guard(shared.lock);
    shared.slot.ready = true;
  }
  PasteLoop loop{portal, session, requests, shared, timings, stop};
  return run_paste_loop(loop);
}

}  // namespace

std::expected<void, base::Error> open_portal_paste_session(RequestReceiver& requests, SharedPasteSlot& shared,
                                                           const PasteTimings& timings, std::function<bool()> stop) {
  const char* no_portal = "the desktop has no Remote Desktop portal";
  // No wake descriptor is given, so the client's waits end every 50 ms to look at `stop`. It is
  // passed as a copy because the later steps use it too.
  auto connected = PortalClient::connect(stop);
  if (!connected) return std::unexpected(connected.error().context(no_portal));
  PortalClient& portal = **connected;
  requests.attach(portal.reactor());
  // Detaches the receiver on every return path. Declared after `connected`, it is destroyed first,
  // while the reactor is still alive.
  struct Detach {
    RequestReceiver& requests;
    ~Detach() { requests.detach(); }
  } detach{requests};
  if (auto version = read_version(portal, kRemoteDesktop); !version) {
    if (version.error().is<PortalStopped>()) return version;
    return std::unexpected(version.error().context(no_portal));
  }
  if (!is_portal_app_id(kAppId)) return std::unexpected(base::Error("invalid portal application ID"));
  if (!sandboxed()) {
    auto call = portal.method("org.freedesktop.host.portal.Registry", "Register");
    call.message << std::string(kAppId) << Options{};
    // A desktop without the registry, or one that refuses, still pastes.
    if (auto r = portal.call(std::move(call)); !r && r.error().is<PortalStopped>()) return std::unexpected(r.error());
  }
  if (auto version = read_version(portal, kClipboardInterface); !version) return version;
  std::string handle;
  {
    const std::string token = portal.token();
    auto call = portal.method(kRemoteDesktop, "CreateSession");
    // Two separate tokens: the first names this request, the second the session that it creates.
    call.message << Options{{"handle_token", sdbus::Variant(token)},
                            {"session_handle_token", sdbus::Variant(portal.token())}};
    const char* what = "could not create a Remote Desktop session";
    auto response = ask(portal, request_op(portal, std::move(call), token, what), what, stop);
    if (!response) return std::unexpected(response.error());
    auto found = session_handle(*response);
    // The handle is used as an object path in the later calls and as the path on which Close is
    // called, so a malformed one is turned away here.
    if (!found || !dbus_layer::is_object_path(*found)) {
      return std::unexpected(base::Error("the answer had no session handle").context(what));
    }
    handle = *found;
  }
  // The result is held back so that the session is closed whether the task failed, was stopped or
  // ended normally.
  auto result = wayland_paste_task(portal, handle, requests, shared, timings, stop);
  // Close is sent even after a stop, because call() sends before run_until looks at `stop`. Its
  // outcome does not replace the task's result.
  auto close = portal.method("org.freedesktop.portal.Session", "Close", handle);
  // Whatever the desktop answers, the session is over for Talvo; a stop ends the wait.
  [[maybe_unused]] auto closed = portal.call(std::move(close), std::chrono::seconds(1));
  return result;
}

}  // namespace talvo::platform
