/*
 * Asks RandR about one output over a short-lived connection and returns the CRTC it names, with
 * every failure turned into an empty optional.
 */
#include "kelp/platform/x11/output_crtc.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <memory>

#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {

std::optional<std::uint32_t> output_crtc(std::uint32_t output) {
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  // xcb_connect never returns null, so a failed connection shows only here.
  if (xcb_connection_has_error(c.get()) != 0) return std::nullopt;
  // Timestamp 0: the server's current configuration.
  const Reply<xcb_randr_get_output_info_reply_t> info(
      xcb_randr_get_output_info_reply(c.get(), xcb_randr_get_output_info(c.get(), output, 0), nullptr));
  if (!info || info->crtc == XCB_NONE) return std::nullopt;
  return info->crtc;
}

}  // namespace kelp::platform::x11
