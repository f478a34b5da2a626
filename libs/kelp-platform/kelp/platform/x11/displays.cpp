/*
 * Builds the list of displays from RandR's monitors, each with its position, size, name and, where
 * one can be found, its refresh rate. The rate takes a chain of lookups: monitor to first output,
 * output to CRTC, CRTC to mode, mode to timings. A break in that chain leaves only the optional
 * fields empty, while a missing monitor list replaces the whole result with one display as large
 * as the screen. Every request waits for its reply, so a query costs several round trips.
 */
#include "kelp/platform/x11/displays.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "kelp/platform/x11/properties.h"
#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {
namespace {

std::string atom_name(xcb_connection_t* c, xcb_atom_t atom) {
  Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!reply) return {};
  // The name in the reply has no terminating zero, so its length must be passed along.
  return std::string(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// The CRTC that drives `output`; none when no CRTC does.
std::optional<std::uint32_t> output_crtc_of(xcb_connection_t* c, xcb_randr_get_screen_resources_current_reply_t* res,
                                            xcb_randr_output_t output) {
  Reply<xcb_randr_get_output_info_reply_t> info(
      xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, res->config_timestamp), nullptr));
  if (!info || info->crtc == XCB_NONE) return std::nullopt;
  return info->crtc;
}

// The refresh rate of the mode that drives `crtc_id`.
std::optional<std::uint32_t> crtc_refresh(xcb_connection_t* c, xcb_randr_get_screen_resources_current_reply_t* res,
                                          xcb_randr_crtc_t crtc_id) {
  Reply<xcb_randr_get_crtc_info_reply_t> crtc(
      xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtc_id, res->config_timestamp), nullptr));
  if (!crtc || crtc->mode == XCB_NONE) return std::nullopt;
  // A CRTC names its mode by id only; the timings stand in the mode list of the screen resources,
  // so the id is looked up there.
  const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(res);
  const int count = xcb_randr_get_screen_resources_current_modes_length(res);
  for (int i = 0; i < count; ++i) {
    const auto& m = modes[i];
    if (m.id == crtc->mode) return mode_refresh_millihertz(m.dot_clock, m.htotal, m.vtotal, m.mode_flags);
  }
  return std::nullopt;
}

// Marked primary, so that a search for the primary display also succeeds on this fallback; the
// root window's id serves as the display's id, and `crtc` stays unset.
Display whole_screen(const xcb_screen_t& screen, double scale) {
  return Display{
      .id = screen.root,
      .name = "screen",
      .position = {},
      .size = {.width = screen.width_in_pixels, .height = screen.height_in_pixels},
      .scale_factor = scale,
      .refresh_millihertz = std::nullopt,
      .primary = true,
  };
}

}  // namespace

std::vector<Display> query_displays(xcb_connection_t* c, const xcb_screen_t& screen, double scale) {
  Reply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  // Monitors came with RandR 1.5: a server that answers 1.4 gets the fallback, one that answers
  // 1.5 goes on.
  if (!version || (version->major_version == 1 && version->minor_version < 5)) return {whole_screen(screen, scale)};
  Reply<xcb_randr_get_monitors_reply_t> monitors(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen.root, 1), nullptr));
  // The "current" request returns what the server already knows, without probing the hardware
  // again. If it fails, the monitors are still listed, without CRTC or refresh rate.
  Reply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen.root), nullptr));
  if (!monitors || monitors->nMonitors == 0) return {whole_screen(screen, scale)};
  std::vector<Display> out;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& m = *it.data;
    std::optional<std::uint32_t> crtc;
    std::optional<std::uint32_t> refresh;
    // A monitor may span several outputs; the first one stands for all of them.
    if (res && xcb_randr_monitor_info_outputs_length(&m) > 0) {
      crtc = output_crtc_of(c, res.get(), xcb_randr_monitor_info_outputs(&m)[0]);
      if (crtc) refresh = crtc_refresh(c, res.get(), *crtc);
    }
    out.push_back(Display{
        .id = m.name,
        .name = atom_name(c, m.name),
        .position = {.x = m.x, .y = m.y},
        .size = {.width = m.width, .height = m.height},
        .scale_factor = scale,
        .refresh_millihertz = refresh,
        .primary = m.primary != 0,
        .crtc = crtc,
    });
  }
  return out;
}

}  // namespace kelp::platform::x11
