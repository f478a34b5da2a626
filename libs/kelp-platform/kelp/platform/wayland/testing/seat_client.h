#pragma once
// The start every test client of the compositor shares: a connection of its
// own, the first seat and one manager global bound at version 1.

#include <string>

struct wl_display;
struct wl_interface;
struct wl_seat;

namespace kelp::platform::wayland::testing {

struct SeatClient {
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  void* manager = nullptr;  // a proxy of the asked-for interface
};

// Throws, naming `who`, when no compositor answers at `display` or it offers
// no `manager` (then `missing` says what it lacks).
SeatClient connect_seat_client(const std::string& display, const wl_interface& manager, const std::string& who,
                               const std::string& missing);

}  // namespace kelp::platform::wayland::testing
