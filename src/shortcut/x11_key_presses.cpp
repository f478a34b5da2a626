#include "shortcut/x11_key_presses.h"

#include <xcb/xinput.h>

#include <cstdlib>

namespace talvo::shortcut {

std::optional<std::uint8_t> watch_key_presses(xcb_connection_t* conn, xcb_window_t root) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(conn, &xcb_input_id);
  if (extension == nullptr || extension->present == 0) return std::nullopt;
  // Raw events reach every client that selects them, grabs or not, from version 2.1 on.
  auto version = xcb_input_xi_query_version_reply(conn, xcb_input_xi_query_version(conn, 2, 2), nullptr);
  if (version == nullptr) return std::nullopt;
  const bool recent = version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1);
  std::free(version);
  if (!recent) return std::nullopt;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask = {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
  if (xcb_generic_error_t* error = xcb_request_check(conn, xcb_input_xi_select_events_checked(conn, root, 1, &mask.head))) {
    std::free(error);
    return std::nullopt;
  }
  return extension->major_opcode;
}

std::optional<std::uint8_t> raw_key_press(const xcb_generic_event_t& event, std::uint8_t opcode) {
  if ((event.response_type & 0x7F) != XCB_GE_GENERIC) return std::nullopt;
  const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (generic.extension != opcode || generic.event_type != XCB_INPUT_RAW_KEY_PRESS) return std::nullopt;
  const auto& press = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
  if (press.detail > 255) return std::nullopt;
  return static_cast<std::uint8_t>(press.detail);
}

}  // namespace talvo::shortcut
