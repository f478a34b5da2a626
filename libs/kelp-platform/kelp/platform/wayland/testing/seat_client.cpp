/*
 * Opens a connection, listens to the registry for one roundtrip and picks out the seat and the
 * requested manager. The listener fills a record on the caller's stack, which is then either
 * handed over as a SeatClient or released before throwing.
 */
#include "kelp/platform/wayland/testing/seat_client.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kelp::platform::wayland::testing {
namespace {

struct Found {
  const wl_interface* wanted = nullptr;
  wl_seat* seat = nullptr;
  void* manager = nullptr;
};

// The first seat wins, and a later one falls through to the manager comparison, where its name
// does not match.
const wl_registry_listener registry_listener{
    .global = [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
      auto* found = static_cast<Found*>(data);
      if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr) {
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      } else if (std::strcmp(interface, found->wanted->name) == 0) {
        found->manager = wl_registry_bind(registry, name, found->wanted, 1);
      }
    },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

SeatClient connect_seat_client(const std::string& display, const wl_interface& manager, const std::string& who,
                               const std::string& missing) {
  wl_display* connection = wl_display_connect(display.c_str());
  if (connection == nullptr) throw std::runtime_error(who + ": no compositor at " + display);
  Found found{.wanted = &manager};
  wl_registry* registry = wl_display_get_registry(connection);
  wl_registry_add_listener(registry, &registry_listener, &found);
  wl_display_roundtrip(connection);
  // The registry goes before the function returns, since its listener holds a pointer to the local
  // record.
  wl_registry_destroy(registry);
  if (found.manager == nullptr) {
    if (found.seat != nullptr) wl_seat_destroy(found.seat);
    wl_display_disconnect(connection);
    throw std::runtime_error(who + ": the compositor offers no " + missing);
  }
  // The caller now owns the connection and both proxies. The seat may be null, as its absence is
  // not treated as an error.
  return {.display = connection, .seat = found.seat, .manager = found.manager};
}

}  // namespace kelp::platform::wayland::testing
