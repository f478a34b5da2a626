#pragma once
// The answer to a request for a selection's data.

#include <xcb/xcb.h>

namespace kelp::platform::x11 {

// Tells the requestor that the data is in `property` of its window, or, with
// XCB_NONE, that the request was refused; flushes the connection.
void send_selection_notify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property);

}  // namespace kelp::platform::x11
