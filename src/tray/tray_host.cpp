/*
 * Asks the StatusNotifierWatcher on the session bus for one property and blocks the caller until
 * the reply or the limit, running a reactor of its own meanwhile.
 */
#include "tray/tray_host.h"

#include "dbus_layer/bus.h"
#include "dbus_layer/reactor.h"

namespace talvo::tray {

std::expected<void, base::Error> probe_tray_host(std::chrono::milliseconds limit) {
  dbus_layer::Reactor reactor;
  bool late = false;
  // The whole probe, connecting included, races the limit.
  reactor.timer(limit, [&] { late = true; });
  auto bus = dbus_layer::Bus::session();
  if (!bus) return std::unexpected(bus.error());
  (*bus)->attach(reactor);
  auto call = (*bus)->method("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             "org.freedesktop.DBus.Properties", "Get");
  call.message << std::string("org.kde.StatusNotifierWatcher") << std::string("IsStatusNotifierHostRegistered");
  auto pending = (*bus)->send(std::move(call));
  // Runs the reactor, which delivers both the reply and the timer that sets `late`.
  dbus_layer::wait_for(reactor, *pending, [&] { return late; });
  (*bus)->detach();
  // Tests the reply and not `late`, so an answer that arrives together with the limit still
  // counts.
  if (!pending->done()) return std::unexpected(base::Error("The desktop tray did not respond"));
  auto& reply = pending->result();
  if (!reply) return std::unexpected(reply.error());
  // Reading the reply can throw sdbus::Error; it is turned into a returned error here.
  try {
    sdbus::Variant value;
    *reply >> value;
    if (!value.containsValueOfType<bool>()) {
      return std::unexpected(base::Error("IsStatusNotifierHostRegistered is not a boolean but \"" +
                                         value.peekValueType() + "\""));
    }
    if (!value.get<bool>()) return std::unexpected(base::Error("This desktop has no tray host"));
  } catch (const sdbus::Error& e) {
    return std::unexpected(dbus_layer::from_sdbus(e));
  }
  return {};
}

}  // namespace talvo::tray
