#include "shortcut/x11_hotkey_loop.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/linux/shortcut_grab.h"
#include "platform/linux/x11.h"
#include "shortcut/press_hook.h"
#include "shortcut/x11_grabs.h"
#include "shortcut/x11_key_presses.h"

namespace talvo::shortcut {
namespace {

using Clock = std::chrono::steady_clock;
using Result = std::expected<void, base::Error>;

// The key-state cycle while a shortcut or Escape is down.
constexpr auto kCycle = std::chrono::milliseconds(8);
constexpr std::uint32_t kEscape = 0xff1b;

// Whether the loop goes on after a step; the UI thread is gone when a send fails.
enum class Flow { Continue, UiGone };
using Step = std::expected<Flow, base::Error>;

enum class Events { ReadSocket, QueuedOnly };

bool combination_down(const platform::KeyState& keys, const GrabSet& set) {
  if (!keys.any_down(set.key_keycodes)) return false;
  return std::all_of(set.modifier_keycodes.begin(), set.modifier_keycodes.end(),
                     [&keys](const auto& codes) { return keys.any_down(codes); });
}

bool combination_up(const platform::KeyState& keys, const GrabSet& set) {
  if (keys.any_down(set.key_keycodes)) return false;
  return std::none_of(set.modifier_keycodes.begin(), set.modifier_keycodes.end(),
                      [&keys](const auto& codes) { return keys.any_down(codes); });
}

bool matches(const std::optional<GrabSet>& set, std::uint8_t keycode, std::uint16_t state) {
  if (!set) return false;
  return std::any_of(set->grabs.begin(), set->grabs.end(),
                     [&](const GrabPair& pair) { return pair.first == keycode && (state & 0xFF) == pair.second; });
}

// The loop sleeps on the X connection and the wake-up while nothing is held:
// grabbed presses and raw Escape presses arrive as events. From a press until
// every key of the combination is up again it also reads the key state every
// cycle, which is what tells it that the keys went up.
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
    // Without raw presses an Escape can only be seen by reading the key state every cycle.
    key_presses_ = watch_key_presses(c(), root_);

    auto keys = platform::read_key_state(c());
    if (!keys) return std::unexpected(keys.error());
    escape_down_ = keys->any_down(escape_keycodes_);
    while (!flags_.stop->load()) {
      auto step = iteration();
      if (!step) return std::unexpected(step.error());
      if (*step == Flow::UiGone) return {};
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

  // Whether the key state has to be read every cycle.
  bool cycling() const {
    return held_ || draining_ || paste_held_ || escape_down_ || !key_presses_ || (!armed_ && !capturing_now_ && grabs_);
  }

  // One wake-up. Rebind answers go out after the events and the key state
  // that came before the request have been handled, so a caller that waits
  // for an answer knows that the listener has seen everything it did before.
  Step iteration() {
    wait();
    flags_.wake->consume();
    if (flags_.stop->load()) return Flow::Continue;
    std::vector<RebindRequest> requests;
    while (auto request = rebinds_.try_recv()) requests.push_back(std::move(*request));
    const bool was_capturing = capturing_now_;
    capturing_now_ = flags_.capturing->load();
    if (capturing_now_) armed_ = false;

    if (auto step = take_events(Events::ReadSocket); !step || *step == Flow::UiGone) return step;
    std::vector<std::expected<void, std::string>> answers;
    for (const RebindRequest& request : requests) answers.push_back(rebind(request.shortcut));
    const bool due = cycling() && Clock::now() >= next_cycle_;
    if (due || !requests.empty() || (was_capturing && !capturing_now_)) {
      if (auto step = read_keys(); !step || *step == Flow::UiGone) return step;
    }
    platform::shortcut_grab_held().store(grab_held());
    for (std::size_t i = 0; i < requests.size(); ++i) requests[i].reply.send(std::move(answers[i]));
    // Replies read while waiting for the server may have queued events behind them.
    auto step = take_events(Events::QueuedOnly);
    platform::shortcut_grab_held().store(grab_held());
    return step;
  }

  // The keyboard is grabbed by a press of a shortcut until the loop lets it go.
  bool grab_held() const { return held_ || draining_ || paste_held_; }

  void wait() {
    xcb_flush(c());
    // The flush reads what the server sent meanwhile into xcb's queue, where
    // poll() does not see it: such an event is taken now, without a wait.
    if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(c())) {
      flushed_.emplace_back(queued, &std::free);
      return;
    }
    int timeout = -1;
    if (cycling()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_cycle_ - Clock::now());
      timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, kCycle.count()));
    }
    std::array<pollfd, 2> fds = {{{xcb_get_file_descriptor(c()), POLLIN, 0}, {flags_.wake->fd(), POLLIN, 0}}};
    // An interrupted wait is one more wake-up; the iteration finds what there is.
    ::poll(fds.data(), fds.size(), timeout);
  }

  Step take_events(Events source) {
    for (EventPtr& event : std::exchange(flushed_, {})) {
      auto step = on_event(*event);
      if (!step || *step == Flow::UiGone) return step;
    }
    while (true) {
      xcb_generic_event_t* raw = source == Events::ReadSocket ? xcb_poll_for_event(c()) : xcb_poll_for_queued_event(c());
      if (raw == nullptr) break;
      const EventPtr event(raw, &std::free);
      auto step = on_event(*raw);
      if (!step || *step == Flow::UiGone) return step;
    }
    if (!platform::connection_ok(c())) {
      return std::unexpected(
          base::Error(platform::connection_error_text(c())).context("The X11 shortcut connection closed"));
    }
    return Flow::Continue;
  }

  Step on_event(const xcb_generic_event_t& event) {
    const std::uint8_t kind = event.response_type & 0x7F;
    if (kind == XCB_KEY_PRESS) {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      return on_press(key.detail, key.state);
    }
    if (kind == XCB_KEY_RELEASE) return on_release();
    if (key_presses_) {
      const auto keycode = raw_key_press(event, *key_presses_);
      if (keycode && is_escape(*keycode) && !escape_down_) return escape_pressed();
    }
    return Flow::Continue;
  }

  bool is_escape(std::uint8_t keycode) const {
    return std::find(escape_keycodes_.begin(), escape_keycodes_.end(), keycode) != escape_keycodes_.end();
  }

  Step on_press(std::uint8_t keycode, std::uint16_t state) {
    if (!capturing_now_ && !held_ && !paste_held_ && matches(paste_grabs_, keycode, state)) {
      paste_held_ = true;
      return sent(PasteLast{platform::active_window(c(), root_).value_or(0)});
    }
    // The grab that a held combination holds brings Escape here even when the
    // raw press has not been read yet.
    if (held_ && is_escape(keycode)) return escape_pressed();
    if (!capturing_now_ && !held_ && armed_ && matches(grabs_, keycode, state)) {
      held_ = true;
      armed_ = false;
      run_press_hook();
      return sent(Pressed{platform::active_window(c(), root_).value_or(0)});
    }
    return Flow::Continue;
  }

  // Releases come through the grab while the combination is held; auto-repeat
  // and the release of another key leave the combination down.
  Step on_release() {
    if (!held_ || !grabs_) return Flow::Continue;
    auto keys = platform::read_key_state(c());
    if (keys && combination_down(*keys, *grabs_)) return Flow::Continue;
    held_ = false;
    armed_ = false;
    // The keyboard stays grabbed until every key of the combination is up, so
    // that a key still held, and its auto-repeat, never reach the focused window.
    draining_ = grabs_;
    if (sent(Released{Clock::now()}) == Flow::UiGone) return Flow::UiGone;
    if (!keys) return Flow::Continue;
    return settle(*keys);
  }

  Step escape_pressed() {
    escape_down_ = true;
    if (held_) draining_ = grabs_;
    held_ = false;
    armed_ = false;
    return sent(Cancelled{});
  }

  // Everything that the key state decides: the end of Paste last, Escape
  // pressed without a grab, the end of the grab and the re-arm.
  Step read_keys() {
    next_cycle_ = Clock::now() + kCycle;
    auto keys = platform::read_key_state(c());
    if (!keys) return std::unexpected(keys.error());
    // Paste last keeps the keyboard, as push-to-talk does, until all its keys are up.
    if (paste_held_ && paste_grabs_ && combination_up(*keys, *paste_grabs_)) {
      paste_held_ = false;
      if (!held_ && !draining_) {
        if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
      }
    }
    const bool escape = keys->any_down(escape_keycodes_);
    if (escape && !escape_down_) {
      if (auto step = escape_pressed(); !step || *step == Flow::UiGone) return step;
    }
    escape_down_ = escape;
    return settle(*keys);
  }

  Step settle(const platform::KeyState& keys) {
    if (draining_ && combination_up(keys, *draining_)) {
      draining_.reset();
      if (auto ok = ungrab_keyboard(); !ok) return std::unexpected(ok.error());
    }
    if (!capturing_now_ && !held_ && !armed_ && !draining_ && grabs_ && combination_up(keys, *grabs_)) armed_ = true;
    return Flow::Continue;
  }

  // The grab flag is up to date before the UI thread hears of the press or release.
  Flow sent(HotkeyEvent event) {
    platform::shortcut_grab_held().store(grab_held());
    return events_.send(std::move(event)) ? Flow::Continue : Flow::UiGone;
  }

  Result ungrab_keyboard() {
    auto cookie = xcb_ungrab_keyboard_checked(c(), XCB_CURRENT_TIME);
    return platform::check(c(), cookie, "could not release the X11 keyboard grab",
                           "the X11 server rejected the keyboard release");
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
    if (held_) draining_ = grabs_;
    grabs_ = std::move(*set);
    current_ = wanted;
    held_ = false;
    armed_ = false;
    return {};
  }

  using EventPtr = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

  const base::Sender<HotkeyEvent>& events_;
  const ListenerFlags& flags_;
  base::Receiver<RebindRequest>& rebinds_;
  platform::XConnection conn_;
  xcb_window_t root_ = 0;
  platform::KeyboardMap map_;
  std::vector<std::uint8_t> escape_keycodes_;
  std::optional<std::uint8_t> key_presses_;  // the input extension's opcode
  Shortcut current_;
  std::optional<GrabSet> grabs_;
  std::optional<GrabSet> paste_grabs_;
  // The combination whose keys keep the keyboard grabbed after a release or cancel.
  std::optional<GrabSet> draining_;
  bool held_ = false;
  bool armed_ = true;
  bool paste_held_ = false;
  bool escape_down_ = false;
  bool capturing_now_ = false;
  Clock::time_point next_cycle_ = Clock::now();
  std::vector<EventPtr> flushed_;  // events the last flush read into xcb's queue
};

}  // namespace

std::expected<void, base::Error> x11_hotkey_loop(const base::Sender<HotkeyEvent>& events, const ListenerFlags& flags,
                                                 base::Receiver<RebindRequest>& rebinds, Shortcut initial) {
  std::expected<void, base::Error> result;
  {
    Loop loop(events, flags, rebinds);
    result = loop.run(std::move(initial));
  }
  // The connection is closed, and with it every grab.
  platform::shortcut_grab_held().store(false);
  return result;
}

}  // namespace talvo::shortcut
