#pragma once
// The dragging side of X11 drag and drop, as a file manager plays it, on a
// connection of its own to the test's X server: it offers `text/uri-list`
// (or other types), moves over a window, drops or leaves, and answers the
// window's request for the data from a thread of its own.

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelp::platform::x11::testing {

class XdndSource {
 public:
  // Connects to DISPLAY; `data` is what a request for the first type gets.
  XdndSource(std::vector<std::string> types, std::string data);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  void enter(xcb_window_t target);
  void move(std::int16_t root_x, std::int16_t root_y);
  void drop();
  void leave();

  // What the target answered: its last status and its finish, as "accepted"
  // flags; none until one arrives.
  std::optional<bool> status() const;
  std::optional<bool> finished() const;
  // How many times the target asked for the data.
  int requests() const;

 private:
  void send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4);
  void serve();
  void answer(const xcb_selection_request_event_t& e);
  xcb_atom_t atom(const std::string& name);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = XCB_NONE;
  xcb_window_t target_ = XCB_NONE;
  std::vector<xcb_atom_t> types_;
  std::string data_;
  mutable std::mutex mutex_;
  std::optional<bool> status_, finished_;
  int requests_ = 0;
  std::atomic<bool> stop_{false};
  std::thread server_;
};

}  // namespace kelp::platform::x11::testing
