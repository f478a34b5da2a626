/*
 * Opens an X connection of its own, has the server report what is drawn on one window, and hands
 * the reports over in batches. damage_ is set only once the connection and the extension have
 * answered, and take() and the destructor go by it.
 */
#include "kelp/windows/testing/damage_watch.h"

#include <cstdlib>

namespace kelp::windows::testing {

DamageWatch::DamageWatch(xcb_window_t window) : connection_(xcb_connect(nullptr, nullptr)) {
  // xcb_connect returns an object even when it fails, so each early return still leaves one for
  // the destructor to disconnect.
  if (xcb_connection_has_error(connection_) != 0) return;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_damage_id);
  if (ext == nullptr || ext->present == 0) return;
  first_event_ = ext->first_event;
  xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
      connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
  if (version == nullptr) return;
  std::free(version);
  damage_ = xcb_generate_id(connection_);
  // Every rectangle as it is drawn, not a summary of what is new since the last report.
  xcb_damage_create(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  xcb_flush(connection_);
}

DamageWatch::~DamageWatch() {
  if (damage_ != XCB_NONE) xcb_damage_destroy(connection_, damage_);
  xcb_disconnect(connection_);
}

std::vector<DamagedArea> DamageWatch::take() {
  std::vector<DamagedArea> areas;
  if (!ok()) return areas;
  // Only the wait matters, not the reply: events the server sent earlier arrive ahead of it, so
  // they are already queued for the polling below, which does not block.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The mask drops the top bit, which marks an event another client sent with SendEvent, leaving
    // the bare event code.
    if ((event->response_type & 0x7f) == first_event_ + XCB_DAMAGE_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
      areas.push_back({.x = notify->area.x, .y = notify->area.y, .width = notify->area.width, .height = notify->area.height});
    }
    std::free(event);
  }
  return areas;
}

}  // namespace kelp::windows::testing
