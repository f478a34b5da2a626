#pragma once
// The receiving side of X11 drag and drop (XDND): files dragged from another
// application over one of our windows become hovered-file events while the
// drag lasts, and dropped-file events when the user lets go.
//
// Only `text/uri-list` offers are taken, and only as copies. The paths are
// asked for as soon as the drag enters, so that the window can show what
// would be dropped; a drop that comes before they arrive waits for them.

#include <xcb/xcb.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/platform/events.h"

namespace kelp::platform::x11 {

class Connection;

inline constexpr std::uint32_t kXdndVersion = 5;

class XdndTarget {
 public:
  using Delivery = std::pair<xcb_window_t, WindowEvent>;

  // Answers an XDND client message sent to one of our windows; false when
  // the message is not one.
  bool on_client_message(Connection& c, const xcb_client_message_event_t& e, std::vector<Delivery>& out);
  // Reads the paths of the drag when the selection they were asked for arrives.
  bool on_selection_notify(Connection& c, const xcb_selection_notify_event_t& e, std::vector<Delivery>& out);

 private:
  struct Drag {
    xcb_window_t source = XCB_NONE;
    xcb_window_t target = XCB_NONE;
    bool offers_files = false;
    bool asked = false;  // the paths were asked for and have not arrived
    std::optional<std::vector<std::filesystem::path>> paths;
    bool hovered = false;  // hovered-file events went out
    bool dropped = false;
  };

  void enter(Connection& c, const xcb_client_message_event_t& e);
  void position(Connection& c, const xcb_client_message_event_t& e);
  void leave(std::vector<Delivery>& out);
  void drop(Connection& c, const xcb_client_message_event_t& e, std::vector<Delivery>& out);
  void ask_for_paths(Connection& c, xcb_timestamp_t time);
  // The paths are known: hover them, or deliver them when the drop came first.
  void paths_known(Connection& c, std::vector<Delivery>& out);
  void finish(Connection& c, bool accepted);

  std::optional<Drag> drag_;
};

}  // namespace kelp::platform::x11
