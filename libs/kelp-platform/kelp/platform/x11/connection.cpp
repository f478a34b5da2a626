/*
 * Opens the X connection and holds what the rest of the backend shares through it: atoms,
 * keyboard, displays, scale, cursors, the window table and the queue of windows to redraw. open()
 * builds these in a fixed order, since later steps read what earlier ones stored, and any failure
 * after the object exists is cleaned up by its destructor. Named cursors are cached and freed
 * here, while image cursors go to the caller. The property readers at the end serve the scale and
 * window manager queries and turn missing data into an empty result.
 */
#include "kelp/platform/x11/connection.h"

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/shape.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kelp/platform/x11/displays.h"
#include "kelp/platform/x11/properties.h"
#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {
namespace {

// Steps through the server's screens to the one at this index; null when the server has fewer,
// which open() turns into an error.
xcb_screen_t* screen_of(xcb_connection_t* c, int number) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem > 0 && i < number; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data : nullptr;
}

// The first 32-bit TrueColor visual, or none when the screen offers no such depth.
std::optional<xcb_visualid_t> find_argb_visual(const xcb_screen_t& screen) {
  for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0; xcb_depth_next(&d)) {
    if (d.data->depth != 32) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return v.data->visual_id;
    }
  }
  return std::nullopt;
}

// Finds the picture format with alpha in the top byte, then red, green and blue. create_cursor
// packs its pixels in this layout, so the two must change together.
std::optional<std::uint32_t> find_argb_format(xcb_connection_t* c) {
  Reply<xcb_render_query_pict_formats_reply_t> reply(
      xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
  if (!reply) return std::nullopt;
  for (auto it = xcb_render_query_pict_formats_formats_iterator(reply.get()); it.rem > 0;
       xcb_render_pictforminfo_next(&it)) {
    const auto& f = *it.data;
    if (f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == 32 && f.direct.alpha_shift == 24 &&
        f.direct.alpha_mask == 0xff && f.direct.red_shift == 16 && f.direct.green_shift == 8 &&
        f.direct.blue_shift == 0) {
      return f.id;
    }
  }
  return std::nullopt;
}

// X cursor font glyphs of the named icons.
std::uint16_t font_glyph(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Pointer: return 60;     // hand2
    case CursorIcon::Text: return 152;       // xterm
    case CursorIcon::Grab: return 58;        // hand1
    case CursorIcon::Grabbing: return 52;    // fleur
    case CursorIcon::NotAllowed: return 24;  // circle
    case CursorIcon::Move: return 52;        // fleur
    case CursorIcon::ColResize: return 108;  // sb_h_double_arrow
    case CursorIcon::RowResize: return 116;  // sb_v_double_arrow
    case CursorIcon::Crosshair: return 34;   // crosshair
    case CursorIcon::Default: break;
  }
  // Reached for Default and for any value the switch does not list.
  return 68;  // left_ptr
}

// libxcb gives back a special-event registration (a swapchain's, made by the
// GPU driver) only on a connection that works, and xcb_disconnect does not
// free the ones a broken connection still holds: disconnected, they would be
// lost. A broken connection is kept instead, its socket closed, until the
// process ends, which a display that went away soon brings about. The place
// that keeps them is never destroyed, so they stay reachable to the end.
void keep_broken_connection(xcb_connection_t* xcb) {
  static std::mutex lock;
  static std::array<xcb_connection_t*, 16> kept{};
  static std::size_t count = 0;
  const std::lock_guard guard(lock);
  // With all 16 places taken, a further broken connection is disconnected in the ordinary way.
  if (count == kept.size()) {
    xcb_disconnect(xcb);
    return;
  }
  ::close(xcb_get_file_descriptor(xcb));
  kept[count++] = xcb;
}

}  // namespace

Connection::Connection(Key, xcb_connection_t* xcb, int screen_number)
    : xcb_(xcb), screen_(screen_of(xcb, screen_number)) {}

// The error test comes first because a broken connection must not reach xcb_disconnect here. On a
// working one the cached cursors and the font are released before the connection closes.
Connection::~Connection() {
  if (xcb_connection_has_error(xcb_) != 0) {
    keep_broken_connection(xcb_);
    return;
  }
  for (const auto& [icon, cursor] : cursors_) xcb_free_cursor(xcb_, cursor);
  if (cursor_font_ != XCB_NONE) xcb_close_font(xcb_, cursor_font_);
  xcb_disconnect(xcb_);
}


std::expected<std::shared_ptr<Connection>, base::Error> Connection::open() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return std::unexpected(base::Error("DISPLAY is not set"));
  int screen_number = 0;
  xcb_connection_t* xcb = xcb_connect(name, &screen_number);
  if (xcb_connection_has_error(xcb) != 0) {
    // xcb_connect returns an object even when it fails, and that object still has to be released.
    xcb_disconnect(xcb);
    return std::unexpected(base::Error(std::string("could not connect to the X server ") + name));
  }
  auto self = std::make_shared<Connection>(Key{}, xcb, screen_number);
  // From here on an early return destroys self, which closes the connection. The check must
  // precede query_extensions, which dereferences screen_.
  if (self->screen_ == nullptr) return std::unexpected(base::Error("the X server has no such screen"));
  // The atoms come before reload_scale, which looks up RESOURCE_MANAGER through them.
  self->atoms_ = std::make_unique<Atoms>(xcb);
  auto keyboard = Keyboard::create(xcb);
  if (!keyboard) return std::unexpected(keyboard.error());
  self->keyboard_ = std::make_unique<Keyboard>(std::move(*keyboard));
  self->query_extensions();
  // The scale comes before the displays, because query_displays is given scale_.
  self->reload_scale();
  self->reload_displays();
  return self;
}

void Connection::query_extensions() {
  // The prefetches send all three queries at once, so the blocking reads below share the wait. The
  // replies belong to xcb and must not be freed.
  xcb_prefetch_extension_data(xcb_, &xcb_shape_id);
  xcb_prefetch_extension_data(xcb_, &xcb_randr_id);
  xcb_prefetch_extension_data(xcb_, &xcb_render_id);
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(xcb_, &xcb_shape_id);
  has_shape_ = shape != nullptr && shape->present != 0;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(xcb_, &xcb_randr_id);
  if (randr != nullptr && randr->present != 0) {
    // RandR event codes are counted from this base, which the server assigns.
    randr_first_event_ = randr->first_event;
    xcb_randr_select_input(xcb_, root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  }
  const xcb_query_extension_reply_t* render = xcb_get_extension_data(xcb_, &xcb_render_id);
  // Without Render the format stays empty and create_cursor refuses every image.
  if (render != nullptr && render->present != 0) argb_format_ = find_argb_format(xcb_);
  argb_visual_ = find_argb_visual(*screen_);
  // The root's properties tell of a changed Xft.dpi.
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // This replaces the client's whole event mask on the root window, so any further root event has
  // to be added to this mask.
  xcb_change_window_attributes(xcb_, root(), XCB_CW_EVENT_MASK, &mask);
}

// Returns whether the scale changed. A missing resource string or one without a usable scale
// counts as 1.0. The known displays get the new scale in place, without being queried again.
bool Connection::reload_scale() {
  const auto resources = read_property(xcb_, root(), atoms()[Atom::RESOURCE_MANAGER], XCB_ATOM_STRING);
  const double scale = resources ? xft_scale(*resources).value_or(1.0) : 1.0;
  const bool changed = scale != scale_;
  scale_ = scale;
  for (auto& d : displays_) d.scale_factor = scale;
  return changed;
}

void Connection::reload_displays() { displays_ = query_displays(xcb_, *screen_, scale_); }

// Asks the server on each call, so the answer follows a change of window manager. A missing list
// reads as empty and gives false.
bool Connection::wm_supports(xcb_atom_t atom) const {
  const auto supported = read_words(xcb_, root(), atoms()[Atom::_NET_SUPPORTED], XCB_ATOM_ATOM);
  return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

// The connection owns the cursor returned, so callers must not free it. Default gives XCB_NONE,
// with which a window shows its parent's cursor. Other icons are made on first use and cached; the
// font is opened with the first of them.
xcb_cursor_t Connection::cursor(CursorIcon icon) {
  if (icon == CursorIcon::Default) return XCB_NONE;
  if (const auto it = cursors_.find(icon); it != cursors_.end()) return it->second;
  if (cursor_font_ == XCB_NONE) {
    cursor_font_ = xcb_generate_id(xcb_);
    xcb_open_font(xcb_, cursor_font_, 6, "cursor");
  }
  const xcb_cursor_t cursor = xcb_generate_id(xcb_);
  const std::uint16_t glyph = font_glyph(icon);
  // In the cursor font each shape is followed by its mask: Text uses glyph 152 with mask 153. The
  // colours are a black foreground on a white background.
  xcb_create_glyph_cursor(xcb_, cursor, cursor_font_, cursor_font_, glyph, static_cast<std::uint16_t>(glyph + 1), 0,
                          0, 0, 0xffff, 0xffff, 0xffff);
  cursors_.emplace(icon, cursor);
  return cursor;
}

// Uploads the image to a temporary pixmap, wraps it in a Render picture and makes the cursor from
// that. The result is not entered in cursors_, so the destructor does not free it; that is left to
// the caller.
std::expected<xcb_cursor_t, std::string> Connection::create_cursor(std::uint32_t width, std::uint32_t height,
                                                                    const std::vector<std::uint8_t>& rgba,
                                                                    std::uint32_t hot_x, std::uint32_t hot_y) {
  if (!argb_format_) return std::unexpected(std::string("the X server has no Render ARGB32 format for cursors"));
  // The size limit lets width and height fit the 16-bit protocol fields, and the product is taken
  // in size_t so that it does not wrap at 32 bits.
  if (width == 0 || height == 0 || width > 0x7fff || height > 0x7fff || rgba.size() != std::size_t{width} * height * 4) {
    return std::unexpected(std::string("a cursor image needs width x height RGBA pixels"));
  }
  // Render cursors take premultiplied ARGB in the server's 32-bit words.
  std::vector<std::uint32_t> pixels(std::size_t{width} * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t a = rgba[i * 4 + 3];
    // Scales a channel by alpha, rounding to nearest. RGBA 200, 100, 0, 128 gives red 25727 / 255
    // = 100, green 12927 / 255 = 50 and blue 0, packed as 0x80643200.
    const auto pre = [&](std::uint8_t c) { return (std::uint32_t{c} * a + 127) / 255; };
    pixels[i] = (a << 24) | (pre(rgba[i * 4]) << 16) | (pre(rgba[i * 4 + 1]) << 8) | pre(rgba[i * 4 + 2]);
  }
  const xcb_pixmap_t pixmap = xcb_generate_id(xcb_);
  // The depth of 32 has to match that of argb_format_, or the picture cannot be created on the
  // pixmap.
  xcb_create_pixmap(xcb_, 32, pixmap, root(), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  const xcb_gcontext_t gc = xcb_generate_id(xcb_);
  xcb_create_gc(xcb_, gc, pixmap, 0, nullptr);
  xcb_put_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(width),
                static_cast<std::uint16_t>(height), 0, 0, 0, 32, static_cast<std::uint32_t>(pixels.size() * 4),
                reinterpret_cast<const std::uint8_t*>(pixels.data()));
  const xcb_render_picture_t picture = xcb_generate_id(xcb_);
  xcb_render_create_picture(xcb_, picture, pixmap, *argb_format_, 0, nullptr);
  const xcb_cursor_t cursor = xcb_generate_id(xcb_);
  // The hot spot is clamped into the image: x 40 in a 32 pixel wide cursor becomes 31. Width and
  // height are at least 1 here, so the subtraction cannot wrap.
  const xcb_void_cookie_t made = xcb_render_create_cursor_checked(
      xcb_, cursor, picture, static_cast<std::uint16_t>(std::min(hot_x, width - 1)),
      static_cast<std::uint16_t>(std::min(hot_y, height - 1)));
  // The server handles requests in order and the finished cursor no longer needs its sources, so
  // they are freed before the check, on success and failure alike.
  xcb_render_free_picture(xcb_, picture);
  xcb_free_gc(xcb_, gc);
  xcb_free_pixmap(xcb_, pixmap);
  // Waits for the server's verdict. A pixmap or picture that could not be made shows up here too,
  // since the cursor request then fails.
  if (xcb_generic_error_t* error = xcb_request_check(xcb_, made)) {
    std::free(error);
    return std::unexpected(std::string("the X server refused the cursor image"));
  }
  return cursor;
}

// Null for an id that is not in the table.
X11Window* Connection::window(xcb_window_t id) const {
  const auto it = windows_.find(id);
  return it != windows_.end() ? it->second : nullptr;
}

// Queues a window once however often it asks, keeping the order of first requests.
void Connection::request_redraw(xcb_window_t window) {
  if (std::find(redraws_.begin(), redraws_.end(), window) == redraws_.end()) redraws_.push_back(window);
}

// Returns the property's raw bytes, or none when it is missing, has another type or the request
// fails. A property that exists but is empty gives an empty string. The length limit counts
// four-byte units, and a longer value comes back cut.
std::optional<std::string> read_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type, std::uint32_t max_words) {
  if (property == XCB_ATOM_NONE) return std::nullopt;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, max_words), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && reply->type != type)) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  return std::string(data, static_cast<std::size_t>(std::max(length, 0)));
}

// Reads a property of 32-bit items. Missing and empty both give an empty vector, and bytes beyond
// the last whole word are dropped: 10 bytes give 2 words.
std::vector<std::uint32_t> read_words(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const auto bytes = read_property(c, window, property, type);
  std::vector<std::uint32_t> words;
  if (!bytes) return words;
  words.resize(bytes->size() / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes->data(), words.size() * 4);
  return words;
}

}  // namespace kelp::platform::x11
