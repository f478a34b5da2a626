/*
 * Lets a journey click into an X window that belongs to another client, and judge what was pasted
 * there. Both functions return closures that refer to the editor, so it must outlive them.
 */
#include "main/journeys/testing/editor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace talvo::journeys::testing {
namespace {

// Where an X window shows on the screen.
std::optional<Extents> x_window_on_screen(xcb_window_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // A window's geometry is relative to its parent, which may be a window manager's frame, so the
  // position comes from translating its origin to the root and only the size from the geometry.
  xcb_translate_coordinates_reply_t* at =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  std::optional<Extents> out;
  if (at != nullptr && size != nullptr) out = Extents{.x = at->dst_x, .y = at->dst_y, .width = size->width, .height = size->height};
  std::free(at);
  std::free(size);
  xcb_disconnect(c);
  return out;
}

}  // namespace

std::function<bool(User&)> click_into_editor(const fixtures::PasteTarget& editor) {
  return [&editor](User& u) {
    const std::optional<Extents> at = x_window_on_screen(editor.window());
    if (!at) {
      u.note_trouble("the editor is not on the screen");
      return false;
    }
    u.desk().move_to(at->centre_x(), at->centre_y());
    u.desk().button(1, true);
    u.desk().button(1, false);
    return true;
  };
}

Sight editor_holds(fixtures::PasteTarget& editor, std::string text) {
  return [&editor, text](const Screenful&) -> std::string {
    // An editor that has received nothing does not equal an empty `text`, though the message shows
    // both as "".
    const std::optional<std::string> read = editor.received();
    return read == text ? "" : "the editor holds \"" + read.value_or("") + "\"";
  };
}

}  // namespace talvo::journeys::testing
