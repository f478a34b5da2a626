/*
 * Drives one top-level X11 window over a shared connection. create() constructs the object and
 * build() makes the server window, writes its properties and maps it last, so the window manager
 * finds them complete. State changes then travel as messages to the root window once the window
 * has been mapped, and as direct property writes before that. Sizes and positions asked for are
 * only requests: size_ holds the last size recorded through note_size(), while maximized,
 * minimized and fullscreen are read back from the server. Whatever affects limits or decorations
 * goes through write_size_hints() and write_motif_hints(), which rebuild the whole property from
 * the fields.
 */
#include "kelp/platform/x11/window.h"

#include <unistd.h>
#include <xcb/shape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#define VK_USE_PLATFORM_XCB_KHR
#include <vulkan/vulkan_xcb.h>

#include "kelp/platform/cursor.h"
#include "kelp/platform/x11/custom_cursor.h"
#include "kelp/platform/x11/properties.h"
#include "kelp/platform/x11/touch.h"
#include "kelp/platform/x11/reply.h"
#include "kelp/platform/x11/xdnd.h"

namespace kelp::platform::x11 {
namespace {

// The core events asked for at creation. Touch and pinch are not among them: build() selects those
// separately through XInput.
constexpr std::uint32_t kEventMask =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
    XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_VISIBILITY_CHANGE;

// The action word of a _NET_WM_STATE message.
constexpr std::uint32_t kStateRemove = 0, kStateAdd = 1;
// ICCCM's iconic state, sent in WM_CHANGE_STATE to minimize and compared with the first word of
// WM_STATE to tell whether the window is minimized.
constexpr std::uint32_t kIconicState = 3;
// The _NET_WM_MOVERESIZE direction for a move that follows the pointer.
constexpr std::uint32_t kMoveResizeMove = 8;

// The X server refuses a window with a zero side, so each side is raised to one pixel.
PhysicalSize at_least_one(PhysicalSize s) {
  return {.width = std::max<std::uint32_t>(s.width, 1), .height = std::max<std::uint32_t>(s.height, 1)};
}

// The protocol carries window sides in 16 bits. Saturating turns 70000 into 65535, where a plain
// cast would wrap it to 4464.
std::uint16_t clamp16(std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xffff)); }

// One eight-bit channel placed into the bits a TrueColor visual gives it.
std::uint32_t channel_bits(std::uint8_t value, std::uint32_t mask) {
  // A zero mask would give a shift of 32, which is undefined for a 32-bit value.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  // The largest value the channel can hold: a mask of 0xf800 gives shift 11 and top 31.
  const std::uint32_t top = mask >> shift;
  // Scales 0..255 to 0..top, with 127 added to round to the nearest step. With the mask 0xf800,
  // 128 becomes (128 * 31 + 127) / 255 = 16, placed as 0x8000.
  return ((value * top + 127) / 255) << shift;
}

// The pixel value of `colour` in `visual` of `screen`; black when the visual is not found.
std::uint32_t pixel_of(Rgb8 colour, const xcb_screen_t& screen, xcb_visualid_t visual) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths)) {
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != visual) continue;
      return channel_bits(colour.r, v.data->red_mask) | channel_bits(colour.g, v.data->green_mask) |
             channel_bits(colour.b, v.data->blue_mask);
    }
  }
  return 0;
}

// Replaces the whole property. `count` is in 32-bit words, not bytes.
void set_words(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
               const std::uint32_t* words, std::size_t count) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32, static_cast<std::uint32_t>(count), words);
}

// The length comes from the view, so `bytes` needs no terminating zero.
void set_bytes(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::string_view bytes) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<std::uint32_t>(bytes.size()),
                      bytes.data());
}

}  // namespace

// Only stores the attributes and talks to no server; build() does that, since it can return an
// error.
X11Window::X11Window(Key, std::shared_ptr<Connection> connection, const WindowAttributes& attributes)
    : min_(attributes.min_inner_size),
      max_(attributes.max_inner_size),
      connection_(std::move(connection)),
      requested_position_(attributes.position),
      resizable_(attributes.resizable),
      decorations_(attributes.decorations),
      buttons_(attributes.buttons) {}

// The connection's window map holds a raw pointer to this object, so the entry goes first, along
// with any redraw still queued for the window. The checks for XCB_NONE let this also clean up
// after a build() that failed halfway.
X11Window::~X11Window() {
  xcb_connection_t* c = connection_->xcb();
  connection_->windows().erase(window_);
  auto& redraws = connection_->redraws();
  redraws.erase(std::remove(redraws.begin(), redraws.end(), window_), redraws.end());
  if (window_ != XCB_NONE) xcb_destroy_window(c, window_);
  if (colormap_ != XCB_NONE) xcb_free_colormap(c, colormap_);
  xcb_flush(c);
}

// When build() fails, the last reference is dropped here and the destructor releases what had been
// made, such as the colormap.
std::expected<std::shared_ptr<X11Window>, base::Error> X11Window::create(std::shared_ptr<Connection> connection,
                                                                        const WindowAttributes& attributes) {
  auto window = std::make_shared<X11Window>(Key{}, std::move(connection), attributes);
  if (auto built = window->build(attributes); !built) return std::unexpected(built.error());
  return window;
}

std::expected<void, base::Error> X11Window::build(const WindowAttributes& a) {
  xcb_connection_t* c = connection_->xcb();
  const xcb_screen_t& screen = connection_->screen();
  const double scale = connection_->scale();
  // The fallback of 800 by 600 is in physical pixels and is not multiplied by the scale.
  size_ = at_least_one(a.inner_size ? to_physical(*a.inner_size, scale) : PhysicalSize{800, 600});

  xcb_visualid_t visual = screen.root_visual;
  depth_ = screen.root_depth;
  // Without an ARGB visual a transparent window quietly becomes an ordinary one in the root's
  // depth.
  if (a.transparent && connection_->argb_visual()) {
    visual = *connection_->argb_visual();
    depth_ = 32;
    // A colormap belongs to one visual, so a window that does not use the root's visual cannot
    // inherit the root's colormap.
    colormap_ = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap_, screen.root, visual);
  }
  window_ = xcb_generate_id(c);
  const PhysicalPosition at = a.position.value_or(PhysicalPosition{});
  // Value order follows the mask bits: back pixel, border pixel, event mask, colormap.
  // A window with an alpha channel starts out clear.
  const std::uint32_t back = a.background && depth_ != 32 ? pixel_of(*a.background, screen, visual) : 0;
  // The border pixel is given although the border has no width: a window whose depth differs from
  // its parent's is refused with BadMatch if it would inherit the border.
  std::vector<std::uint32_t> values{back, 0, kEventMask};
  std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;
  if (colormap_ != XCB_NONE) {
    mask |= XCB_CW_COLORMAP;
    values.push_back(colormap_);
  }
  // The checked request lets the error be picked up right below, at the cost of a round trip,
  // instead of surfacing later among the events.
  const xcb_void_cookie_t made = xcb_create_window_checked(
      c, depth_, window_, screen.root, static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
      clamp16(size_.width), clamp16(size_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values.data());
  if (xcb_generic_error_t* error = xcb_request_check(c, made)) {
    const int code = error->error_code;
    std::free(error);
    // The id names no window, so the destructor must not destroy it. colormap_ stays set and is
    // freed there.
    window_ = XCB_NONE;
    return std::unexpected(base::Error("the X server refused the window (error " + std::to_string(code) + ")"));
  }
  // Registered only once the server has accepted the window; the destructor takes the entry out
  // again.
  connection_->windows()[window_] = this;
  // Touch screens answer the window with touch events and touchpads with pinches;
  // without XInput 2.2 it has neither, without 2.4 no pinches.
  select_touch_and_pinch(c, window_);

  const Atoms& atoms = connection_->atoms();
  write_title(a.title);
  if (!a.app_class.empty() || !a.app_instance.empty()) {
    set_bytes(c, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wm_class(a.app_instance, a.app_class));
  }
  // Without WM_DELETE_WINDOW a window manager may close the window by cutting the client's
  // connection. The ping lets it find out whether the client still responds.
  const std::uint32_t protocols[] = {atoms[Atom::WM_DELETE_WINDOW], atoms[Atom::_NET_WM_PING]};
  set_words(c, window_, atoms[Atom::WM_PROTOCOLS], XCB_ATOM_ATOM, protocols, 2);
  // File managers drag files only onto windows that say which drag-and-drop
  // protocol version they speak.
  const std::uint32_t dnd_version = kXdndVersion;
  set_words(c, window_, atoms[Atom::XdndAware], XCB_ATOM_ATOM, &dnd_version, 1);
  // The process id means something only together with the machine it runs on, so both are written
  // or neither. One byte is held back from gethostname so that a truncated name still ends in
  // zero.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    set_bytes(c, window_, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    set_words(c, window_, atoms[Atom::_NET_WM_PID], XCB_ATOM_CARDINAL, &pid, 1);
  }
  const std::uint32_t type = atoms[Atom::_NET_WM_WINDOW_TYPE_NORMAL];
  set_words(c, window_, atoms[Atom::_NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, &type, 1);
  const auto hints = wm_hints(false);
  set_words(c, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints.data(), hints.size());
  write_size_hints();
  write_motif_hints();
  // The window is not mapped yet, so change_state() edits the property itself and the window
  // manager reads it when the window is mapped.
  if (a.level == WindowLevel::AlwaysOnTop) change_state(true, atoms[Atom::_NET_WM_STATE_ABOVE]);
  if (a.activation_token) {
    set_bytes(c, window_, atoms[Atom::_NET_STARTUP_ID], atoms[Atom::UTF8_STRING], *a.activation_token);
  }
  // Mapping comes before the focus request, because focus_window() gives focus directly only to a
  // window marked visible.
  if (a.visible) {
    set_visible(true);
    if (a.active) focus_window();
  }
  xcb_flush(c);
  return {};
}

// The handle owns nothing; its window id is good only until this object is destroyed.
NativeWindowHandle X11Window::native_handle() const {
  return XcbWindowHandle{.connection = connection_->xcb(), .window = window_, .root = connection_->root()};
}

void X11Window::request_redraw() { connection_->request_redraw(window_); }

void X11Window::set_visible(bool visible) {
  visible_ = visible;
  if (visible) {
    xcb_map_window(connection_->xcb(), window_);
    // From here on change_state() asks the window manager instead of writing the state property.
    mapped_once_ = true;
  } else {
    xcb_unmap_window(connection_->xcb(), window_);
    // ICCCM: a client withdraws its window with a synthetic UnmapNotify to the root.
    xcb_unmap_notify_event_t e{};
    // A minimized window may already be unmapped, in which case the request above produces no
    // event. This message still tells the window manager that the window is withdrawn.
    e.response_type = XCB_UNMAP_NOTIFY;
    e.event = connection_->root();
    e.window = window_;
    xcb_send_event(connection_->xcb(), 0, connection_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
  }
  xcb_flush(connection_->xcb());
}

// Sends a request about this window to the window manager, which listens on the root for the
// substructure events named in the mask. The five words of `data` fill the message's payload
// exactly; unused ones are passed as zero.
void X11Window::send_to_root(xcb_atom_t type, std::array<std::uint32_t, 5> data) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window_;
  e.type = type;
  std::memcpy(e.data.data32, data.data(), sizeof e.data.data32);
  xcb_send_event(connection_->xcb(), 0, connection_->root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&e));
  xcb_flush(connection_->xcb());
}

void X11Window::focus_window() {
  const Atoms& atoms = connection_->atoms();
  if (connection_->wm_supports(atoms[Atom::_NET_ACTIVE_WINDOW])) {
    // The words are the source (1 for an application), the time of the user's action, by which a
    // window manager may refuse to hand over focus, and the requester's active window, here none.
    send_to_root(atoms[Atom::_NET_ACTIVE_WINDOW], {1, connection_->time(), XCB_NONE, 0, 0});
    return;
  }
  // Without a window manager the client gives itself the focus.
  if (visible_) {
    // The server answers a focus request for an unmapped window with an error, hence the check of
    // visible_.
    xcb_set_input_focus(connection_->xcb(), XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
    xcb_flush(connection_->xcb());
  }
}

// Raises or clears both signals together: the urgency in WM_HINTS and the _NET_WM_STATE entry of
// newer window managers.
void X11Window::request_user_attention(bool urgent) {
  const auto hints = wm_hints(urgent);
  set_words(connection_->xcb(), window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints.data(), hints.size());
  change_state(urgent, connection_->atoms()[Atom::_NET_WM_STATE_DEMANDS_ATTENTION]);
}

// The token has to be on the window before focus is asked for, so that the window manager can find
// it when it handles the request.
void X11Window::activate_with_token(std::string_view token) {
  set_bytes(connection_->xcb(), window_, connection_->atoms()[Atom::_NET_STARTUP_ID],
            connection_->atoms()[Atom::UTF8_STRING], token);
  focus_window();
}

// Adds or removes one or two states. Once the window has been mapped, _NET_WM_STATE belongs to the
// window manager and may only be changed by asking; before that the client writes it directly.
void X11Window::change_state(bool add, xcb_atom_t first, xcb_atom_t second) {
  const Atoms& atoms = connection_->atoms();
  if (mapped_once_) {
    // Both atoms travel in one message, so the two halves of maximizing change together. The 1
    // marks the request as an application's.
    send_to_root(atoms[Atom::_NET_WM_STATE], {add ? kStateAdd : kStateRemove, first, second, 1, 0});
    return;
  }
  xcb_connection_t* c = connection_->xcb();
  std::vector<std::uint32_t> state = read_words(c, window_, atoms[Atom::_NET_WM_STATE], XCB_ATOM_ATOM);
  for (const xcb_atom_t atom : {first, second}) {
    if (atom == XCB_ATOM_NONE) continue;
    // Erasing before adding keeps each atom in the list once: adding ABOVE to [ABOVE, FULLSCREEN]
    // gives [FULLSCREEN, ABOVE].
    state.erase(std::remove(state.begin(), state.end(), atom), state.end());
    if (add) state.push_back(atom);
  }
  set_words(c, window_, atoms[Atom::_NET_WM_STATE], XCB_ATOM_ATOM, state.data(), state.size());
  xcb_flush(c);
}

// Asks the server each time, so just after a change request it can still give the old answer until
// the window manager has acted.
bool X11Window::has_state(xcb_atom_t atom) const {
  const auto state = read_words(connection_->xcb(), window_, connection_->atoms()[Atom::_NET_WM_STATE], XCB_ATOM_ATOM);
  return std::find(state.begin(), state.end(), atom) != state.end();
}

// Minimizing is a message to the window manager, while restoring is mapping the window again, as
// ICCCM has it.
void X11Window::set_minimized(bool minimized) {
  if (minimized) {
    send_to_root(connection_->atoms()[Atom::WM_CHANGE_STATE], {kIconicState, 0, 0, 0, 0});
  } else {
    set_visible(true);
    focus_window();
  }
}

// Looks at the _NET_WM_STATE entry first and falls back to the older WM_STATE, whose first word is
// the state. A window with neither counts as not minimized.
std::optional<bool> X11Window::is_minimized() const {
  const Atoms& atoms = connection_->atoms();
  if (has_state(atoms[Atom::_NET_WM_STATE_HIDDEN])) return true;
  const auto wm_state = read_words(connection_->xcb(), window_, atoms[Atom::WM_STATE], atoms[Atom::WM_STATE]);
  if (!wm_state.empty()) return wm_state[0] == kIconicState;
  return false;
}

void X11Window::set_maximized(bool maximized) {
  const Atoms& atoms = connection_->atoms();
  change_state(maximized, atoms[Atom::_NET_WM_STATE_MAXIMIZED_HORZ], atoms[Atom::_NET_WM_STATE_MAXIMIZED_VERT]);
}

// A window stretched along one axis only is not maximized.
bool X11Window::is_maximized() const {
  const Atoms& atoms = connection_->atoms();
  return has_state(atoms[Atom::_NET_WM_STATE_MAXIMIZED_HORZ]) && has_state(atoms[Atom::_NET_WM_STATE_MAXIMIZED_VERT]);
}

void X11Window::set_fullscreen(bool fullscreen) {
  change_state(fullscreen, connection_->atoms()[Atom::_NET_WM_STATE_FULLSCREEN]);
}

bool X11Window::is_fullscreen() const { return has_state(connection_->atoms()[Atom::_NET_WM_STATE_FULLSCREEN]); }

// The pointer is released before the message goes out, because the window manager cannot grab it
// while the button press still holds it for this client.
std::expected<void, base::Error> X11Window::drag_window() {
  const xcb_atom_t move = connection_->atoms()[Atom::_NET_WM_MOVERESIZE];
  if (!connection_->wm_supports(move)) {
    return std::unexpected(base::Error("the window manager does not move windows for clients"));
  }
  xcb_connection_t* c = connection_->xcb();
  Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, window_), nullptr));
  if (!pointer) return std::unexpected(base::Error("could not read the pointer position"));
  // The window manager takes the pointer over from our implicit grab.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  // The words are the pointer's place on the root, the direction, the button held (1) and the
  // source (1 for an application).
  send_to_root(move, {static_cast<std::uint32_t>(pointer->root_x), static_cast<std::uint32_t>(pointer->root_y),
                      kMoveResizeMove, 1, 1});
  return {};
}

// Translates the window's own origin to the root. Its plain geometry would be relative to the
// frame when a window manager has put it inside one.
std::optional<PhysicalPosition> X11Window::inner_position() const {
  xcb_connection_t* c = connection_->xcb();
  Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, window_, connection_->root(), 0, 0), nullptr));
  if (!reply) return std::nullopt;
  return PhysicalPosition{.x = reply->dst_x, .y = reply->dst_y};
}

std::optional<PhysicalPosition> X11Window::outer_position() const {
  auto inner = inner_position();
  if (!inner) return std::nullopt;
  const auto extents = read_words(connection_->xcb(), window_, connection_->atoms()[Atom::_NET_FRAME_EXTENTS],
                                  XCB_ATOM_CARDINAL);
  // The extents are left, right, top and bottom. With {5, 5, 30, 5}, an inner position of (105,
  // 130) becomes (100, 100). Without them the inner position stands for the outer.
  if (extents.size() == 4) {
    inner->x -= static_cast<std::int32_t>(extents[0]);
    inner->y -= static_cast<std::int32_t>(extents[2]);
  }
  return inner;
}

PhysicalSize X11Window::outer_size() const {
  const auto extents = read_words(connection_->xcb(), window_, connection_->atoms()[Atom::_NET_FRAME_EXTENTS],
                                  XCB_ATOM_CARDINAL);
  if (extents.size() != 4) return size_;
  // With extents {5, 5, 30, 5}, an inner 800 by 600 becomes 810 by 635.
  return {.width = size_.width + extents[0] + extents[1], .height = size_.height + extents[2] + extents[3]};
}

// The position is remembered because every later write_size_hints() states it again. Negative
// coordinates travel as two's complement words.
void X11Window::set_outer_position(PhysicalPosition position) {
  requested_position_ = position;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(position.x), static_cast<std::uint32_t>(position.y)};
  xcb_configure_window(connection_->xcb(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  write_size_hints();
  xcb_flush(connection_->xcb());
}

// Returns none because the outcome is not known yet: the window manager may choose another size,
// and size_ changes only through note_size().
std::optional<PhysicalSize> X11Window::request_inner_size(Size size) {
  const PhysicalSize want = at_least_one(to_physical(size, connection_->scale()));
  const std::uint32_t values[] = {clamp16(want.width), clamp16(want.height)};
  // A window that may not be resized keeps its new size as both limits.
  if (!resizable_) {
    const PhysicalSize before = size_;
    // write_size_hints() reads size_, so the wanted size is put there for the length of the call.
    // The hints go out before the resize, or a window manager could hold the window to its old
    // limits.
    size_ = want;
    write_size_hints();
    size_ = before;
  }
  xcb_configure_window(connection_->xcb(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(connection_->xcb());
  return std::nullopt;
}

// The limit is kept as given and converted at each write, so it follows a change of scale. None
// removes it.
void X11Window::set_min_inner_size(std::optional<Size> size) {
  min_ = size;
  write_size_hints();
}

void X11Window::set_max_inner_size(std::optional<Size> size) {
  max_ = size;
  write_size_hints();
}

// Resizability shows in both properties: the size limits and the Motif hints.
void X11Window::set_resizable(bool resizable) {
  resizable_ = resizable;
  write_size_hints();
  write_motif_hints();
}

void X11Window::set_decorations(bool decorations) {
  decorations_ = decorations;
  write_motif_hints();
}

void X11Window::set_window_level(WindowLevel level) {
  // Any level other than AlwaysOnTop takes the window out of the above state.
  change_state(level == WindowLevel::AlwaysOnTop, connection_->atoms()[Atom::_NET_WM_STATE_ABOVE]);
}

void X11Window::set_title(std::string_view title) {
  write_title(title);
  xcb_flush(connection_->xcb());
}

// Does not flush, so build() can send the title along with the other properties. The name is
// written twice, for window managers that read _NET_WM_NAME and for those that know only WM_NAME.
void X11Window::write_title(std::string_view title) {
  xcb_connection_t* c = connection_->xcb();
  const Atoms& atoms = connection_->atoms();
  set_bytes(c, window_, atoms[Atom::_NET_WM_NAME], atoms[Atom::UTF8_STRING], title);
  set_bytes(c, window_, XCB_ATOM_WM_NAME, atoms[Atom::UTF8_STRING], title);
}

// Keeps the window's logical size across a change of scale: 800 by 600 going from 1 to 1.5 asks
// for 1200 by 900. The connection must already report the new scale, since write_size_hints()
// converts the limits with it.
void X11Window::rescale(double from, double to) {
  if (from <= 0 || to <= 0 || from == to) return;
  const double ratio = to / from;
  const PhysicalSize want = at_least_one(PhysicalSize{
      static_cast<std::uint32_t>(std::lround(static_cast<double>(size_.width) * ratio)),
      static_cast<std::uint32_t>(std::lround(static_cast<double>(size_.height) * ratio))});
  // The limits are written at the new scale and hold the new size, so a
  // window that may not be resized takes it too.
  const PhysicalSize before = size_;
  size_ = want;
  write_size_hints();
  // Left at the wanted size, size_ would make note_size() answer false when that size is reported.
  size_ = before;
  const std::uint32_t values[] = {clamp16(want.width), clamp16(want.height)};
  xcb_configure_window(connection_->xcb(), window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(connection_->xcb());
}

// Rebuilds the whole property from the fields, so a setter stores its field first and then calls
// this.
void X11Window::write_size_hints() {
  const double scale = connection_->scale();
  const auto physical = [&](const std::optional<Size>& s) -> std::optional<PhysicalSize> {
    if (!s) return std::nullopt;
    return to_physical(*s, scale);
  };
  const auto words = encode(SizeHints{
      .position = requested_position_,
      .size = size_,
      .min = physical(min_),
      .max = physical(max_),
      .resizable = resizable_,
  });
  set_words(connection_->xcb(), window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, words.data(), words.size());
  xcb_flush(connection_->xcb());
}

void X11Window::write_motif_hints() {
  const xcb_atom_t atom = connection_->atoms()[Atom::_MOTIF_WM_HINTS];
  const auto words = motif_hints(decorations_, buttons_, resizable_);
  // The Motif property uses one atom as both its name and its type.
  set_words(connection_->xcb(), window_, atom, atom, words.data(), words.size());
  xcb_flush(connection_->xcb());
}

std::optional<Display> X11Window::current_display() const {
  const auto& displays = connection_->displays();
  if (displays.empty()) return std::nullopt;
  // The recorded position saves a round trip to the server; without one the server is asked.
  const auto at = last_position_ ? last_position_ : inner_position();
  if (!at) return displays.front();
  // The display with the largest share of the window.
  const auto overlap = [&](const Display& d) {
    const auto span = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
      // The length two intervals share, zero when they are apart. Without the floor, two negative
      // lengths would multiply into a positive area. A window from 1800 to 2200 shares 120 with a
      // display ending at 1920 and 280 with the one beginning there.
      return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    return span(at->x, at->x + size_.width, d.position.x, d.position.x + d.size.width) *
           span(at->y, at->y + size_.height, d.position.y, d.position.y + d.size.height);
  };
  // On a tie the display listed first wins.
  const auto best = std::max_element(displays.begin(), displays.end(),
                                     [&](const Display& a, const Display& b) { return overlap(a) < overlap(b); });
  // A window that touches no display is given the primary one, or the first if none is marked
  // primary.
  if (overlap(*best) == 0) {
    const auto primary = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.primary; });
    return primary != displays.end() ? *primary : displays.front();
  }
  return *best;
}

void X11Window::set_cursor_icon(std::string_view css_name) {
  // A name that is not recognised gives the default cursor.
  const xcb_cursor_t cursor = connection_->cursor(cursor_icon(css_name).value_or(CursorIcon::Default));
  xcb_change_window_attributes(connection_->xcb(), window_, XCB_CW_CURSOR, &cursor);
  xcb_flush(connection_->xcb());
  // The custom cursor is let go only after the window has been given another.
  custom_cursor_.reset();
}

void X11Window::set_custom_cursor(const el::cursor::CursorHandle& handle) {
  const auto* cursor = dynamic_cast<const X11Cursor*>(handle.get());
  // A null handle, another kind of cursor or one made on another connection is ignored, and the
  // window keeps the cursor it has.
  if (cursor == nullptr || cursor->connection() != connection_.get()) return;
  const xcb_cursor_t id = cursor->cursor();
  xcb_change_window_attributes(connection_->xcb(), window_, XCB_CW_CURSOR, &id);
  xcb_flush(connection_->xcb());
  // Holding the handle keeps the cursor object alive while the window shows it.
  custom_cursor_ = handle;
}

std::expected<void, base::Error> X11Window::set_cursor_hittest(bool hittest) {
  if (!connection_->has_shape()) return std::unexpected(base::Error("the X server has no Shape extension"));
  xcb_connection_t* c = connection_->xcb();
  // A mask of none removes the input shape, so the whole window takes the pointer again. A list of
  // zero rectangles makes the shape empty, so clicks fall through to what lies beneath. Only the
  // input shape is set, so what is drawn stays the same.
  const xcb_void_cookie_t done =
      hittest ? xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0, XCB_NONE)
              : xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                             window_, 0, 0, 0, nullptr);
  if (xcb_generic_error_t* error = xcb_request_check(c, done)) {
    std::free(error);
    return std::unexpected(base::Error("the X server refused the window's input shape"));
  }
  return {};
}

std::expected<VkSurfaceKHR, base::Error> X11Window::create_vulkan_surface(VkInstance instance) const {
  return vulkan_surface_of(instance, connection_->xcb(), window_);
}

// Looks the extension's function up through the instance and fails if it was created without xcb
// surface support. The caller owns the surface and must destroy it before the instance.
std::expected<VkSurfaceKHR, base::Error> vulkan_surface_of(VkInstance instance, xcb_connection_t* connection,
                                                          xcb_window_t window) {
  const auto create =
      reinterpret_cast<PFN_vkCreateXcbSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXcbSurfaceKHR"));
  if (create == nullptr) return std::unexpected(base::Error("the Vulkan instance has no xcb surfaces"));
  const VkXcbSurfaceCreateInfoKHR info{
      .sType = VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR,
      .connection = connection,
      .window = window,
  };
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  if (const VkResult r = create(instance, &info, nullptr, &surface); r != VK_SUCCESS) {
    return std::unexpected(base::Error("could not create a Vulkan surface for the window (" + std::to_string(r) + ")"));
  }
  return surface;
}

// Records a reported size and tells whether it is new: 800 by 600 given twice in a row answers
// true at most the first time.
bool X11Window::note_size(PhysicalSize size) {
  if (size == size_) return false;
  size_ = size;
  return true;
}

// std::exchange stores the new value and hands back the old one, so a single expression both
// records the state and tells whether it changed.
bool X11Window::note_focus(bool focused) { return std::exchange(focused_, focused) != focused; }
bool X11Window::note_modifiers(Modifiers modifiers) { return std::exchange(modifiers_, modifiers) != modifiers; }

bool X11Window::note_mapped(bool mapped) { return std::exchange(mapped_, mapped) != mapped; }

bool X11Window::note_obscured(bool obscured) { return std::exchange(obscured_, obscured) != obscured; }

}  // namespace kelp::platform::x11
