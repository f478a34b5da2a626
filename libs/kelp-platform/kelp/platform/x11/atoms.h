/*
 * Pairs an enum with a table of names by position and keeps the server's atom for each at the same
 * index. Constructing Atoms does all the talking to the server; lookups afterwards are plain array
 * reads.
 */
#pragma once
// The X11 atoms the backend names, interned together in one round trip.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace kelp::platform::x11 {

// The values index kAtomNames and Atoms::atoms_, so a new atom goes at the same position in both
// lists, before Count. Swapping two names in one list still compiles but makes lookups return the
// wrong atom.
enum class Atom : std::size_t {
  WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_CHANGE_STATE, WM_CLIENT_MACHINE, UTF8_STRING,
  _NET_WM_NAME, _NET_WM_PID, _NET_WM_PING, _NET_WM_STATE, _NET_WM_STATE_ABOVE, _NET_WM_STATE_HIDDEN,
  _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ, _NET_WM_STATE_FULLSCREEN,
  _NET_WM_STATE_DEMANDS_ATTENTION, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL,
  _NET_WM_WINDOW_TYPE_NOTIFICATION, _NET_ACTIVE_WINDOW, _NET_WM_MOVERESIZE, _NET_FRAME_EXTENTS,
  _NET_SUPPORTED, _NET_STARTUP_ID, _MOTIF_WM_HINTS, RESOURCE_MANAGER,
  XdndAware, XdndEnter, XdndPosition, XdndStatus, XdndLeave, XdndDrop, XdndFinished, XdndSelection,
  XdndTypeList, XdndActionCopy, TEXT_URI_LIST, KELP_DROP,
  // Not an atom: its value is the number of entries and sizes both arrays.
  Count,
};

// One name too many fails to compile, but one too few leaves an empty name at the end.
inline constexpr std::array<std::string_view, static_cast<std::size_t>(Atom::Count)> kAtomNames{
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE", "WM_CLIENT_MACHINE", "UTF8_STRING",
    "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_ACTIVE_WINDOW", "_NET_WM_MOVERESIZE", "_NET_FRAME_EXTENTS",
    "_NET_SUPPORTED", "_NET_STARTUP_ID", "_MOTIF_WM_HINTS", "RESOURCE_MANAGER",
    "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished", "XdndSelection",
    "XdndTypeList", "XdndActionCopy", "text/uri-list", "KELP_DROP",
};

class Atoms {
 public:
  // Interns every atom; absent ones stay XCB_ATOM_NONE.
  explicit Atoms(xcb_connection_t* connection);
  // No bounds check: Atom::Count would read past the end.
  xcb_atom_t operator[](Atom atom) const { return atoms_[static_cast<std::size_t>(atom)]; }

 private:
  std::array<xcb_atom_t, static_cast<std::size_t>(Atom::Count)> atoms_{};
};

}  // namespace kelp::platform::x11
