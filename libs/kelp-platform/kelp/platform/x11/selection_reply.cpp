/*
 * Answers a selection request with an event that repeats the request's time, selection and target,
 * then flushes so that it leaves at once.
 */
#include "kelp/platform/x11/selection_reply.h"

#include <array>
#include <cstring>

namespace kelp::platform::x11 {

void send_selection_notify(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property) {
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = request.time;
  n.requestor = request.requestor;
  n.selection = request.selection;
  n.target = request.target;
  n.property = property;
  // The server takes every event as 32 bytes.
  std::array<char, 32> event{};
  // The struct is 24 bytes; the zeroed array supplies the remaining 8 that xcb_send_event reads.
  std::memcpy(event.data(), &n, sizeof n);
  xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
  xcb_flush(c);
}

}  // namespace kelp::platform::x11
