#include "shortcut/x11_hotkey_loop.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>

#include "platform/linux/x11.h"
#include "shortcut/x11_grabs.h"

namespace talvo::shortcut {
namespace {

constexpr auto kCycle = std::chrono::milliseconds(8);
constexpr std::uint32_t kEscape = 0xff1b;

using Result = std::expected<void, base::Error>;

class Loop {
 public:
  Loop(const base::Sender<HotkeyEvent>& events, const ListenerFlags& flags, base::Receiver<RebindRequest>& rebinds)
      : events_(events), flags_(flags), rebinds_(rebinds) {}

  Result run(Shortcut initial) {
    auto connected = platform::open_x11_connection();
    if (!connected) return std::unexpected(connected.error());
    conn_ = connected->conn;
    xcb_screen_t* screen = platform::screen_of(c(), connected->screen_number);
    if (screen == nullptr) return std::unexpected(base::Error("X11 server has no default screen"));
    root_ = screen->root;
    auto map = platform::read_keyboard_map(c());
    if (!map) return std::unexpected(map.error());
    map_ = std::move(*map);
    const std::array<std::uint32_t, 1> escape = {kEscape};
    escape_keycodes_ = platform::keycodes_for_keysyms(map_, escape);

    Shortcut paste_last;
    paste_last.control = true;
    paste_last.shift = true;
    paste_last.key = "v";
    if (auto set = reserve(paste_last)) {
      paste_grabs_ = std::move(*set);
    } else {
      events_.send(Unavailable{"Could not reserve Ctrl + Shift + V for Paste last: " + set.error().message()});
    }
    current_ = std::move(initial);
    if (auto set = reserve(current_)) {
      grabs_ = std::move(*set);
    } else {
      events_.send(Unavailable{set.error().message()});
    }

    auto escape_down = platform::keys_down(c(), escape_keycodes_);
    if (!escape_down) return std::unexpected(escape_down.error());
    escape_was_down_ = *escape_down;
    last_escape_ = *escape_down;
    while (!flags_.stop->load()) {
      auto step = cycle();
      if (!step) return std::unexpected(step.error());
      if (!*step) return {};  // the UI thread is gone
    }
    return {};
  }

 private:
  xcb_connection_t* c() const { return conn_.get(); }

  std::expected<GrabSet, base::Error> reserve(const Shortcut& shortcut) {
    auto set = x11_grab_set(c(), map_, shortcut);
    if (!set) return std::unexpected(set.error());
    if (auto grabbed = grab_keys(c(), root_, set->grabs); !grabbed) return std::unexpected(grabbed.error());
    return set;
  }

  static bool matches(const std::optional<GrabSet>& set, std::uint8_t keycode, std::uint16_t state) {
    if (!set) return false;
    for (const auto& [code, mask] : set->grabs) {
      if (code == keycode && (state & 0xFF) == mask) return true;
    }
    return false;
  }

  // Whether every key of `set` is still down (failed queries count as not down).
  bool combination_down(const GrabSet& set) {
    auto key = platform::keys_down(c(), set.key_keycodes);
    if (!key || !*key) return false;
    for (const auto& codes : set.modifier_keycodes) {
      auto down = platform::keys_down(c(), codes);
      if (!down || !*down) return false;
    }
    return true;
  }

  // Whether no key of `set` is down; none when a query failed.
  std::optional<bool> combination_up(const GrabSet& set) {
    auto key = platform::keys_down(c(), set.key_keycodes);
    if (!key) return std::nullopt;
    if (*key) return false;
    for (const auto& codes : set.modifier_keycodes) {
      auto down = platform::keys_down(c(), codes);
      if (!down) return std::nullopt;
      if (*down) return false;
    }
    return true;
  }

  // V is up, or a required modifier has all its keys up; a failed query is not a release.
  bool paste_released(const GrabSet& set) {
    auto key = platform::keys_down(c(), set.key_keycodes);
    if (!key) return false;
    if (!*key) return true;
    for (const auto& codes : set.modifier_keycodes) {
      auto down = platform::keys_down(c(), codes);
      if (!down) return false;
      if (!*down) return true;
    }
    return false;
  }

  Result ungrab_keyboard() {
    auto cookie = xcb_ungrab_keyboard_checked(c(), XCB_CURRENT_TIME);
    return platform::check(c(), cookie, "could not release the X11 keyboard grab",
                           "the X11 server rejected the keyboard release");
  }

  void serve_rebinds() {
    while (auto request = rebinds_.try_recv()) {
      request->reply.send(rebind(request->shortcut));
    }
  }

  std::expected<void, std::string> rebind(const Shortcut& wanted) {
    if (wanted == current_ && grabs_) return {};
    auto set = x11_grab_set(c(), map_, wanted);
    if (!set) return std::unexpected(set.error().message());
    if (grabs_) {
      for (const GrabPair& pair : set->grabs) {
        if (std::find(grabs_->grabs.begin(), grabs_->grabs.end(), pair) != grabs_->grabs.end()) {
          return std::unexpected("These keys map to the current shortcut. Choose different keys.");
        }
      }
    }
    if (auto grabbed = grab_keys(c(), root_, set->grabs); !grabbed) return std::unexpected(grabbed.error().message());
    if (grabs_) ungrab_keys(c(), root_, grabs_->grabs);
    grabs_ = std::move(*set);
    current_ = wanted;
    held_ = false;
    armed_ = false;
    return {};
  }

  // One cycle; false when the UI thread has gone.
  std::expected<bool, base::Error> cycle() {
    serve_rebinds();
    capturing_now_ = flags_.capturing->load();
    if (capturing_now_) armed_ = false;
    escape_was_down_ = last_escape_;

    while (true) {
      xcb_generic_event_t* raw = xcb_poll_for_event(c());
      if (raw == nullptr) {
        if (!platform::connection_ok(c())) {
          return std::unexpected(base::Error(platform::connection_error_text(c())).context("The X11 shortcut connection closed"));
        }
        break;
      }
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
      const std::uint8_t kind = raw->response_type & 0x7F;
      if (kind == XCB_KEY_PRESS) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(raw);
        auto sent = on_press(key->detail, key->state);
        if (!sent) return std::unexpected(sent.error());
        if (!*sent) return false;
      } else if (kind == XCB_KEY_RELEASE && held_ && grabs_) {
        if (combination_down(*grabs_)) continue;  // auto-repeat, or another key let go
        held_ = false;
        armed_ = false;
        if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
        if (!events_.send(Released{std::chrono::steady_clock::now()})) return false;
      }
    }

    if (paste_held_ && paste_grabs_) {
      if (paste_released(*paste_grabs_)) {
        paste_held_ = false;
        if (!held_) {
          if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
        }
      }
    }
    auto escape = platform::keys_down(c(), escape_keycodes_);
    if (!escape) return std::unexpected(escape.error());
    last_escape_ = *escape;
    if (*escape && !escape_was_down_) {
      if (held_) {
        if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
      }
      held_ = false;
      armed_ = false;
      if (!events_.send(Cancelled{})) return false;
    }
    if (!capturing_now_ && !held_ && !armed_ && grabs_) {
      if (combination_up(*grabs_).value_or(false)) armed_ = true;
    }
    std::this_thread::sleep_for(kCycle);
    return true;
  }

  std::expected<bool, base::Error> on_press(std::uint8_t keycode, std::uint16_t state) {
    if (!capturing_now_ && !held_ && !paste_held_ && matches(paste_grabs_, keycode, state)) {
      paste_held_ = true;
      return events_.send(PasteLast{platform::active_window(c(), root_).value_or(0)});
    }
    if (held_ && std::find(escape_keycodes_.begin(), escape_keycodes_.end(), keycode) != escape_keycodes_.end()) {
      held_ = false;
      armed_ = false;
      if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
      if (!events_.send(Cancelled{})) return false;
      // The idle poll must not report this Escape again.
      escape_was_down_ = true;
      last_escape_ = true;
      return true;
    }
    if (!capturing_now_ && !held_ && armed_ && matches(grabs_, keycode, state)) {
      held_ = true;
      armed_ = false;
      return events_.send(Pressed{platform::active_window(c(), root_).value_or(0)});
    }
    return true;
  }

  const base::Sender<HotkeyEvent>& events_;
  const ListenerFlags& flags_;
  base::Receiver<RebindRequest>& rebinds_;
  platform::XConnection conn_;
  xcb_window_t root_ = 0;
  platform::KeyboardMap map_;
  std::vector<std::uint8_t> escape_keycodes_;
  Shortcut current_;
  std::optional<GrabSet> grabs_;
  std::optional<GrabSet> paste_grabs_;
  bool held_ = false;
  bool armed_ = true;
  bool paste_held_ = false;
  bool escape_was_down_ = false;
  bool last_escape_ = false;
  bool capturing_now_ = false;
};

}  // namespace

std::expected<void, base::Error> x11_hotkey_loop(const base::Sender<HotkeyEvent>& events, const ListenerFlags& flags,
                                                 base::Receiver<RebindRequest>& rebinds, Shortcut initial) {
  Loop loop(events, flags, rebinds);
  return loop.run(std::move(initial));
}

}  // namespace talvo::shortcut
