/*
 * Runs the receiving half of a drag as a small state machine kept in one optional record. Client
 * messages open, answer and close that record, while the paths arrive separately through a
 * selection conversion that may finish before or after the drop. Once both the drop and the paths
 * are in, the dropped files are delivered and the source is told that the drag is finished. Window
 * events are appended to the caller's list, and messages to the source are flushed at once.
 */
#include "kelp/platform/x11/xdnd.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "kelp/platform/uri_list.h"
#include "kelp/platform/x11/connection.h"

namespace kelp::platform::x11 {
namespace {

// Whether the drag offers `text/uri-list`: among the enter message's first
// three types, or in the source's full type list when it has more.
bool offers_uri_list(Connection& c, const xcb_client_message_event_t& e) {
  const xcb_atom_t wanted = c.atoms()[Atom::TEXT_URI_LIST];
  // Bit 0 of the second word says the source has more than three types. When it is clear, words 2
  // to 4 are the whole offer and no round trip to the server is needed.
  if ((e.data.data32[1] & 1) == 0) {
    for (int i = 2; i < 5; ++i) {
      if (e.data.data32[i] == wanted) return true;
    }
    return false;
  }
  // The length counts 32-bit units, so at most 1024 atoms are read and a type listed beyond them
  // is not found.
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(c.xcb(), 0, e.data.data32[0], c.atoms()[Atom::XdndTypeList], XCB_ATOM_ATOM, 0, 1024);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c.xcb(), cookie, nullptr), &std::free);
  // A failed request gives no reply, and a missing property has format 0; both count as no offer.
  if (!reply || reply->format != 32) return false;
  const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (types[i] == wanted) return true;
  }
  return false;
}

// With an empty event mask the server delivers the event to the client that created the window,
// here the drag's source, whatever events that client selected.
void send_to(Connection& c, xcb_window_t window, xcb_atom_t type, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = window;
  m.type = type;
  for (int i = 0; i < 5; ++i) m.data.data32[i] = data[i];
  xcb_send_event(c.xcb(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(c.xcb());
}

}  // namespace

bool XdndTarget::on_client_message(Connection& c, const xcb_client_message_event_t& e,
                                   std::vector<Delivery>& out) {
  const Atoms& atoms = c.atoms();
  // The handlers read the message as 32-bit words, so other formats are turned away first, as are
  // windows the connection does not know.
  if (e.format != 32 || c.window(e.window) == nullptr) return false;
  if (e.type == atoms[Atom::XdndEnter]) {
    enter(c, e);
  } else if (e.type == atoms[Atom::XdndPosition]) {
    position(c, e);
  } else if (e.type == atoms[Atom::XdndLeave]) {
    // A leave from a source other than the current one changes nothing, but still counts as
    // handled.
    if (drag_ && drag_->source == e.data.data32[0]) leave(out);
  } else if (e.type == atoms[Atom::XdndDrop]) {
    drop(c, e, out);
  } else {
    return false;
  }
  return true;
}

void XdndTarget::enter(Connection& c, const xcb_client_message_event_t& e) {
  drag_ = Drag{.source = e.data.data32[0], .target = e.window, .offers_files = offers_uri_list(c, e)};
  // The enter message carries no timestamp, unlike the drop, so the request is made with the
  // current time.
  if (drag_->offers_files) ask_for_paths(c, XCB_CURRENT_TIME);
}

// Each position message gets a status, even from an unknown source or for an offer without files;
// those get accept 0 and no action.
void XdndTarget::position(Connection& c, const xcb_client_message_event_t& e) {
  const xcb_window_t source = e.data.data32[0];
  const bool accept = drag_ && drag_->source == source && drag_->offers_files;
  // Accepted anywhere in the window: no rectangle to stay quiet in, so every
  // move is reported.
  const std::uint32_t status[5] = {e.window, accept ? 1u : 0u, 0, 0,
                                   accept ? c.atoms()[Atom::XdndActionCopy] : xcb_atom_t{XCB_NONE}};
  send_to(c, source, c.atoms()[Atom::XdndStatus], status);
}

// Needs a drag in progress, which both callers check. A cancel goes out only when hovered-file
// events did, so the window never sees an unmatched one.
void XdndTarget::leave(std::vector<Delivery>& out) {
  if (drag_->hovered) out.emplace_back(drag_->target, HoveredFileCancelled{});
  drag_.reset();
}

void XdndTarget::drop(Connection& c, const xcb_client_message_event_t& e, std::vector<Delivery>& out) {
  const xcb_window_t source = e.data.data32[0];
  if (!drag_ || drag_->source != source || !drag_->offers_files) {
    // A refused drop is still answered, with 0 for accepted, because the source waits for this
    // message to end its side of the drag.
    const std::uint32_t finished[5] = {e.window, 0, 0, 0, 0};
    send_to(c, source, c.atoms()[Atom::XdndFinished], finished);
    if (drag_ && drag_->source == source) leave(out);
    return;
  }
  // Set before the paths are looked at, since paths_known chooses between hovered and dropped
  // events by this flag.
  drag_->dropped = true;
  // If the request is still out, nothing more happens here and on_selection_notify completes the
  // drop.
  if (drag_->paths) {
    paths_known(c, out);
  } else if (!drag_->asked) {
    ask_for_paths(c, e.data.data32[2]);
  }
}

// The source writes the converted list into the KELP_DROP property of the target window; a
// selection notify then leads to on_selection_notify. Needs a drag in progress.
void XdndTarget::ask_for_paths(Connection& c, xcb_timestamp_t time) {
  const Atoms& atoms = c.atoms();
  xcb_convert_selection(c.xcb(), drag_->target, atoms[Atom::XdndSelection], atoms[Atom::TEXT_URI_LIST],
                        atoms[Atom::KELP_DROP], time);
  xcb_flush(c.xcb());
  drag_->asked = true;
}

bool XdndTarget::on_selection_notify(Connection& c, const xcb_selection_notify_event_t& e,
                                     std::vector<Delivery>& out) {
  const Atoms& atoms = c.atoms();
  if (e.selection != atoms[Atom::XdndSelection]) return false;
  // A reply that no current request accounts for is consumed without being read.
  if (!drag_ || !drag_->asked || e.requestor != drag_->target) return true;
  drag_->asked = false;
  std::vector<std::filesystem::path> paths;
  // No property means the source could not convert. The paths then become an empty list rather
  // than staying unset, so a drop already waiting still gets its finished message.
  if (e.property != XCB_NONE) {
    // Up to 16 MiB of URIs, the property deleted as it is read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c.xcb(), 1, e.requestor, e.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4u << 20);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c.xcb(), cookie, nullptr), &std::free);
    if (reply && reply->format == 8) {
      const std::string_view list(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                  static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
      paths = file_paths_of_uri_list(list);
    }
  }
  drag_->paths = std::move(paths);
  paths_known(c, out);
  return true;
}

// Needs a drag whose paths are set. With two paths known before the drop, the first call sends two
// HoveredFile events and the call from drop sends two DroppedFile events.
void XdndTarget::paths_known(Connection& c, std::vector<Delivery>& out) {
  Drag& d = *drag_;
  if (!d.dropped) {
    if (d.hovered) return;
    for (const std::filesystem::path& p : *d.paths) out.emplace_back(d.target, HoveredFile{p});
    // An empty list leaves this false, so a later leave sends no cancel.
    d.hovered = !d.paths->empty();
    return;
  }
  for (const std::filesystem::path& p : *d.paths) out.emplace_back(d.target, DroppedFile{p});
  // A drop of nothing that was hovered still ends the hover.
  if (d.paths->empty() && d.hovered) out.emplace_back(d.target, HoveredFileCancelled{});
  finish(c, !d.paths->empty());
}

// Resets the drag last, as the message is built from it. References into the drag, such as the one
// in paths_known, are dead after this call.
void XdndTarget::finish(Connection& c, bool accepted) {
  const std::uint32_t finished[5] = {drag_->target, accepted ? 1u : 0u,
                                     accepted ? c.atoms()[Atom::XdndActionCopy] : xcb_atom_t{XCB_NONE}, 0, 0};
  send_to(c, drag_->source, c.atoms()[Atom::XdndFinished], finished);
  drag_.reset();
}

}  // namespace kelp::platform::x11
