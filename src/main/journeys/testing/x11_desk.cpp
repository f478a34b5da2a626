// The X11 desk: Xvfb with openbox managing its windows; input through XTest,
// the screen read back with GetImage of the root window.
#include <signal.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "base/run_program.h"
#include "base/testing/xvfb.h"
#include "main/journeys/testing/desks.h"

namespace talvo::journeys::testing {
namespace {

// xcb hands out replies allocated with malloc, so they have to be released with free, not delete.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
// Holds null when a request failed, which callers test before reading.
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// Used both to start the server and to answer screen(), so the two agree.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// Keys whose character a US keyboard types with Shift held.
bool needs_shift(char ch) {
  // True for '!' and 'A', false for '1' and 'a'. This fits the US layout only.
  return (ch >= 'A' && ch <= 'Z') || std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(ch) != std::string_view::npos;
}

// Holds one X connection that serves input, window queries and screen grabs alike. start() has to
// succeed before they are used; the input methods end in sync(), so the server has taken the input
// when they return.
class X11Desk final : public Desk {
 public:
  explicit X11Desk(const std::filesystem::path& folder) : folder_(folder) {}
  // Also runs after a start() that stopped halfway, hence the two tests. The members are destroyed
  // after this body, so xvfb_ is still there while the connection closes and openbox ends.
  ~X11Desk() override {
    if (c_ != nullptr) xcb_disconnect(c_);
    if (openbox_ > 0) {
      ::kill(openbox_, SIGTERM);
      (void)base::await_end({.pid = openbox_});
    }
  }

  // Returns an empty string on success, otherwise the reason. The order matters: the server comes
  // first, then the connection, then the window manager, which needs a server to manage.
  std::string start() {
    // libXau builds the default authority path in a shared buffer without a
    // lock, which loses one when several threads connect at once.
    ::setenv("XAUTHORITY", (folder_ / "Xauthority").c_str(), 1);
    if (std::string failure = xvfb_.start(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
        !failure.empty()) {
      return failure;
    }
    c_ = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure, so the error state is the only sign of it.
    if (xcb_connection_has_error(c_) != 0) return "no connection to the X server";
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    auto wm = base::start_program({"openbox"});
    if (!wm) return "could not start openbox (is the openbox package installed?)";
    openbox_ = wm->pid;
    // Openbox names itself on the root once it manages the screen.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The property reads as empty until it is set; it is looked at every 20 ms, for about a minute
    // at most.
    while (words(root_, check).empty()) {
      if (std::chrono::steady_clock::now() > deadline) return "openbox never managed the screen";
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }

  DeskKind kind() const override { return DeskKind::x11; }

  // The two variables without a value are removed, as a Wayland session around the test could
  // otherwise draw the program away from this server.
  std::map<std::string, std::optional<std::string>> program_env() const override {
    return {{"DISPLAY", xvfb_.display()}, {"XAUTHORITY", (folder_ / "Xauthority").string()},
            {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt}};
  }

  Extents screen() const override { return {.width = kScreenWidth, .height = kScreenHeight}; }

  // Takes the first viewable window with exactly this title. Windows that are unmapped, or that
  // vanish between the listing and the queries, are skipped.
  std::optional<Extents> window_titled(std::string_view title) override {
    for (const xcb_window_t w : words(root_, atom("_NET_CLIENT_LIST"))) {
      if (name_of(w) != title) continue;
      const Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
      const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
      // A window manager may put the window inside a frame, and its geometry then counts from that
      // frame. Translating its 0,0 to the root gives the place on the screen, so only width and
      // height come from the geometry.
      const Reply<xcb_translate_coordinates_reply_t> place(
          xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
      if (!attributes || !geometry || !place || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      return Extents{.x = place->dst_x, .y = place->dst_y, .width = geometry->width, .height = geometry->height};
    }
    return std::nullopt;
  }

  // None means that no window has the title; an empty string means that one does but its class
  // could not be read.
  std::optional<std::string> app_id_of(std::string_view title) override {
    for (const xcb_window_t w : words(root_, atom("_NET_CLIENT_LIST"))) {
      if (name_of(w) != title) continue;
      const Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024), nullptr));
      if (!r) return std::string();
      // Two NUL-ended strings: the instance, then the class.
      const std::string both(static_cast<const char*>(xcb_get_property_value(r.get())),
                             static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
      const std::size_t end = both.find('\0');
      // For "talvo", NUL, "Talvo", NUL the first NUL is at 5, so the copy starts at 6 and ends at
      // the second NUL: "Talvo".
      return end == std::string::npos ? std::string() : std::string(both.c_str() + end + 1);
    }
    return std::nullopt;
  }

  void move_to(int x, int y) override {
    // A detail of 0 makes the motion absolute, in root coordinates.
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    sync();
  }

  void button(int which, bool pressed) override {
    xcb_test_fake_input(c_, pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(which),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
  }

  void wheel(int steps) override {
    // X reports the wheel as buttons: 5 turns down, 4 up. Steps of -3 become three clicks of
    // button 4, and 0 sends none.
    const std::uint8_t b = steps > 0 ? 5 : 4;
    for (int i = 0; i < std::abs(steps); ++i) {
      xcb_test_fake_input(c_, XCB_BUTTON_PRESS, b, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, b, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    sync();
  }

  void chord(const std::vector<std::uint32_t>& keysyms) override {
    for (const std::uint32_t k : keysyms) key(k, true);
    // Released in reverse, so that modifiers pressed first are still held when the last key comes
    // up.
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) key(*k, false);
    sync();
  }

  void keys_down(const std::vector<std::uint32_t>& keysyms) override {
    for (const std::uint32_t k : keysyms) key(k, true);
    sync();
  }
  // Takes the list as it was given to keys_down and reverses it itself.
  void keys_up(const std::vector<std::uint32_t>& keysyms) override {
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) key(*k, false);
    sync();
  }

  void type(std::string_view text) override {
    for (const char ch : text) {
      // For printable ASCII the keysym equals the character code, 'a' being 0x61; only the newline
      // needs a keysym of its own.
      const std::uint32_t keysym = ch == '\n' ? keys::enter : static_cast<std::uint8_t>(ch);
      // key() presses just the key that carries the keysym, whatever the level, so Shift has to be
      // held here or 'A' would come out as 'a'.
      if (needs_shift(ch)) key(keys::shift, true);
      key(keysym, true);
      key(keysym, false);
      if (needs_shift(ch)) key(keys::shift, false);
      sync();
    }
  }

  // An area that reaches beyond the screen makes the server refuse the request, which comes back
  // as none.
  std::optional<Shot> grab(const Extents& area) override {
    const Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(area.x),
                      static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height), ~0u),
        nullptr));
    if (!image) return std::nullopt;
    const std::size_t pixels = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    // The loop below reads four bytes per pixel, so 10 by 10 pixels need 400 bytes; a shorter
    // image is refused.
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < pixels * 4) return std::nullopt;
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    Shot shot{.area = area, .rgb = std::vector<std::uint8_t>(pixels * 3)};
    for (std::size_t i = 0; i < pixels; ++i) {
      // The bytes come as blue, green, red and one unused, and are turned into RGB: the red of
      // pixel 1 moves from byte 6 to byte 3. Rows of four-byte pixels need no padding, so one
      // index runs through the whole image.
      shot.rgb[i * 3] = bgrx[i * 4 + 2];
      shot.rgb[i * 3 + 1] = bgrx[i * 4 + 1];
      shot.rgb[i * 3 + 2] = bgrx[i * 4];
    }
    return shot;
  }

  // In X11 the program that owns the selection hands out its content, so it must still be running.
  std::string clipboard() override {
    return fixtures::run_program({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}).out;
  }

 private:
  // The server handles a connection's requests in order, so the reply to this small one shows that
  // those before it were processed. It does not show that the application has handled the
  // resulting events.
  void sync() {
    const Reply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

  // Creates the atom when the name is new, so it can be asked for before another client has used
  // it.
  xcb_atom_t atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  std::vector<std::uint32_t> words(xcb_window_t w, xcb_atom_t property) {
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, XCB_ATOM_ANY, 0, 4096), nullptr));
    // A missing property has format 0 and gives an empty list, the same as a failed request.
    if (!r || r->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes: 8 bytes make two words.
    return {data, data + xcb_get_property_value_length(r.get()) / 4};
  }

  std::string name_of(xcb_window_t w) {
    // The newer property goes first, and WM_NAME serves windows that set only that one.
    for (const xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
      const Reply<xcb_get_property_reply_t> r(
          xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, XCB_ATOM_ANY, 0, 1024), nullptr));
      if (r && r->format == 8 && xcb_get_property_value_length(r.get()) > 0) {
        return {static_cast<const char*>(xcb_get_property_value(r.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
      }
    }
    return "";
  }

  // The key that carries `keysym`; a keysym no key carries is put on a free key.
  xcb_keycode_t key_for(std::uint32_t keysym) {
    // The first pass looks for the keysym and, if no key has it, puts it on a free one; the second
    // reads the mapping again and finds it there.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const xcb_setup_t* setup = xcb_get_setup(c_);
      // Keycodes 8 to 255 make 248, which still fits the eight bits the request takes.
      const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
      const Reply<xcb_get_keyboard_mapping_reply_t> map(
          xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr));
      if (!map) break;
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
      const int per = map->keysyms_per_keycode;
      for (int k = 0; k < count; ++k) {
        for (int level = 0; level < per; ++level) {
          // Only the keycode is returned, not the level, so holding Shift is left to the caller.
          if (syms[k * per + level] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
        }
      }
      // Searched from the highest keycode down, and in the first pass only, so a keysym is placed
      // at most once per call.
      for (int k = count - 1; k >= 0 && attempt == 0; --k) {
        bool free = true;
        for (int level = 0; level < per; ++level) free = free && syms[k * per + level] == XCB_NO_SYMBOL;
        if (!free) continue;
        // Put on each level, so that the key gives this keysym with or without Shift.
        const std::vector<xcb_keysym_t> levels(static_cast<std::size_t>(per), keysym);
        xcb_change_keyboard_mapping(c_, 1, static_cast<xcb_keycode_t>(setup->min_keycode + k),
                                    static_cast<std::uint8_t>(per), levels.data());
        sync();
        break;
      }
    }
    // X keycodes start at 8, so 0 can stand for no key; key() then sends nothing.
    return 0;
  }

  void key(std::uint32_t keysym, bool pressed) {
    const xcb_keycode_t code = key_for(keysym);
    if (code == 0) return;
    // Only queued here; the callers' sync() sends it and waits.
    xcb_test_fake_input(c_, pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }

  std::filesystem::path folder_;
  fixtures::Xvfb xvfb_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  int openbox_ = -1;
};

}  // namespace

// Returns a desk even when it did not start, so the caller has to test `failure`, not the pointer.
std::unique_ptr<Desk> start_x11_desk(const std::filesystem::path& folder, std::string& failure) {
  auto desk = std::make_unique<X11Desk>(folder);
  failure = desk->start();
  return desk;
}

}  // namespace talvo::journeys::testing
