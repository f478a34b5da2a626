/*
 * Plays the source of an XDND drag for tests. The caller's thread sends the drag messages from a
 * small window that owns XdndSelection, while a second thread runs serve(), which records the
 * target's replies and hands out the data. status_, finished_ and requests_ pass between the
 * threads under mutex_. enter() has to come first, since it sets the target_ that the other
 * messages go to.
 */
#include "kelp/platform/x11/testing/xdnd_source.h"

#include <poll.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "kelp/platform/x11/selection_reply.h"

namespace kelp::platform::x11::testing {

XdndSource::XdndSource(std::vector<std::string> types, std::string data) : data_(std::move(data)) {
  int screen_number = 0;
  connection_ = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X server for the drag source");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  window_ = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  for (const std::string& t : types) types_.push_back(atom(t));
  xcb_set_selection_owner(connection_, window_, atom("XdndSelection"), XCB_CURRENT_TIME);
  xcb_flush(connection_);
  // Started last: the thread uses the connection and types_, and types_ is read without a lock
  // because nothing changes it from here on.
  server_ = std::thread([this] { serve(); });
}

// The thread must have ended before the connection it reads from is closed. It sees stop_ after at
// most about one 20 ms poll once its queue is empty.
XdndSource::~XdndSource() {
  stop_ = true;
  server_.join();
  xcb_disconnect(connection_);
}

xcb_atom_t XdndSource::atom(const std::string& name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
  return reply ? reply->atom : XCB_NONE;
}

void XdndSource::send(xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = target_;
  m.type = type;
  // Each message names the source window first, which tells the target whom to answer.
  m.data.data32[0] = window_;
  m.data.data32[1] = d1;
  m.data.data32[2] = d2;
  m.data.data32[3] = d3;
  m.data.data32[4] = d4;
  // A client message event is exactly 32 bytes, so it can be sent without padding.
  xcb_send_event(connection_, 0, target_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(connection_);
}

void XdndSource::enter(xcb_window_t target) {
  target_ = target;
  // Version 5 in the top byte; bit 0 says the type list property holds more than three.
  std::uint32_t words[3] = {XCB_NONE, XCB_NONE, XCB_NONE};
  const bool more = types_.size() > 3;
  // Written before the message that announces it, so the target finds the list when it looks. Four
  // types give 0x05000001 and a property; two give 0x05000000 and a third word of XCB_NONE.
  if (more) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(types_.size()), types_.data());
  }
  for (std::size_t i = 0; i < types_.size() && i < 3; ++i) words[i] = types_[i];
  send(atom("XdndEnter"), (5u << 24) | (more ? 1u : 0u), words[0], words[1], words[2]);
}

void XdndSource::move(std::int16_t root_x, std::int16_t root_y) {
  // x goes in the upper half and y in the lower. Going through 16 bits keeps a negative y from
  // spreading its sign over x: (10, -1) becomes 0x000AFFFF.
  const std::uint32_t at = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(root_x)) << 16) |
                           static_cast<std::uint16_t>(root_y);
  send(atom("XdndPosition"), 0, at, XCB_CURRENT_TIME, atom("XdndActionCopy"));
}

void XdndSource::drop() { send(atom("XdndDrop"), 0, XCB_CURRENT_TIME, 0, 0); }

void XdndSource::leave() { send(atom("XdndLeave"), 0, 0, 0, 0); }

// Empty until the target's first XdndStatus, then the latest answer; a new enter() does not clear
// it.
std::optional<bool> XdndSource::status() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

std::optional<bool> XdndSource::finished() const {
  const std::lock_guard lock(mutex_);
  return finished_;
}

int XdndSource::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void XdndSource::serve() {
  const xcb_atom_t status = atom("XdndStatus"), finished = atom("XdndFinished");
  pollfd fd{.fd = xcb_get_file_descriptor(connection_), .events = POLLIN, .revents = 0};
  while (!stop_) {
    // The queue is drained before polling: xcb may already have read events from the socket while
    // waiting for a reply, and poll would not report those.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
      // The top bit marks events made by another client's send request, as the target's answers
      // are; it is masked off to compare types.
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_SELECTION_REQUEST) {
        answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
      } else if (type == XCB_CLIENT_MESSAGE) {
        const auto& m = *reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        const std::lock_guard lock(mutex_);
        // Bit 0 of the second word says whether the target accepts.
        if (m.type == status) status_ = (m.data.data32[1] & 1) != 0;
        if (m.type == finished) finished_ = (m.data.data32[1] & 1) != 0;
      }
    }
    // The timeout bounds how long stop_, or an event that the other thread's reply pulled into the
    // queue, goes unnoticed.
    poll(&fd, 1, 20);
  }
}

// Only the first offered type is served; a request for another is refused with XCB_NONE, but both
// count in requests_.
void XdndSource::answer(const xcb_selection_request_event_t& e) {
  {
    const std::lock_guard lock(mutex_);
    ++requests_;
  }
  const bool known = !types_.empty() && e.target == types_.front();
  if (known) {
    // The data must be in place before the notification, because the requestor reads the property
    // once it is told.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, e.requestor, e.property, e.target, 8,
                        static_cast<std::uint32_t>(data_.size()), data_.data());
  }
  send_selection_notify(connection_, e, known ? e.property : xcb_atom_t{XCB_NONE});
}

}  // namespace kelp::platform::x11::testing
