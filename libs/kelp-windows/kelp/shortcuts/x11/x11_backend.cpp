/*
 * Registers shortcuts as X key grabs and reports their presses. X11Backend::start opens one
 * connection, used both for the caller's requests and by a listener thread running
 * x11_shortcut_thread. The two sides share the grabs by id under a lock, a count of callers busy
 * with requests, and a socket pair on which byte 1 wakes the listener and byte 0 ends it.
 * register_shortcut turns a key into a keycode, grabs it on the root windows and records the
 * grabs; the listener matches presses against that record and runs the activation callback on its
 * own thread.
 */
#include "kelp/shortcuts/x11/x11_backend.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/thread_name.h"
#include "kelp/shortcuts/keys/key_table.h"

namespace kelp::shortcuts::x11 {
namespace {

namespace grabs = platform::key_grabs;

// Linux input event codes by key name, for the 86 keys of the key table.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 86> kLinuxCodes{{
    {"a", 30},         {"b", 48},        {"c", 46},         {"d", 32},        {"e", 18},          {"f", 33},
    {"g", 34},         {"h", 35},        {"i", 23},         {"j", 36},        {"k", 37},          {"l", 38},
    {"m", 50},         {"n", 49},        {"o", 24},         {"p", 25},        {"q", 16},          {"r", 19},
    {"s", 31},         {"t", 20},        {"u", 22},         {"v", 47},        {"w", 17},          {"x", 45},
    {"y", 21},         {"z", 44},        {"0", 11},         {"1", 2},         {"2", 3},           {"3", 4},
    {"4", 5},          {"5", 6},         {"6", 7},          {"7", 8},         {"8", 9},           {"9", 10},
    {"f1", 59},        {"f2", 60},       {"f3", 61},        {"f4", 62},       {"f5", 63},         {"f6", 64},
    {"f7", 65},        {"f8", 66},       {"f9", 67},        {"f10", 68},      {"f11", 87},        {"f12", 88},
    {"f13", 183},      {"f14", 184},     {"f15", 185},      {"f16", 186},     {"f17", 187},       {"f18", 188},
    {"f19", 189},      {"f20", 190},     {"f21", 191},      {"f22", 192},     {"f23", 193},       {"f24", 194},
    {"escape", 1},     {"enter", 28},    {"space", 57},     {"tab", 15},      {"backspace", 14},  {"delete", 111},
    {"insert", 110},   {"home", 102},    {"end", 107},      {"pageup", 104},  {"pagedown", 109},  {"left", 105},
    {"right", 106},    {"up", 103},      {"down", 108},     {"minus", 12},    {"equal", 13},      {"comma", 51},
    {"period", 52},    {"slash", 53},    {"semicolon", 39}, {"quote", 40},    {"bracketleft", 26}, {"bracketright", 27},
    {"backslash", 43}, {"backquote", 41},
}};

// The X server refuses a grab with an access error when another client already holds that key and
// modifier combination, so this kind is reported as a duplicate; other failures keep their text.
ShortcutError to_error(const grabs::GrabFailure& failure) {
  if (failure.kind == grabs::GrabFailure::Kind::Access) return ShortcutError::already_registered();
  return ShortcutError::backend(failure.text);
}

std::string system_error(int error) { return std::strerror(error); }

// Writes one byte, retrying after interruptions.
bool send_byte(int fd, std::uint8_t byte) {
  while (true) {
    // With MSG_NOSIGNAL a listener that has closed its end gives an error here instead of a
    // SIGPIPE that would end the process. The flag needs a socket, so the wake channel could not
    // simply become a pipe.
    const ssize_t n = ::send(fd, &byte, 1, MSG_NOSIGNAL);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    // errno is left as send set it; register_shortcut reads it for its error text.
    return false;
  }
}

// The replies to a caller's requests are read on the caller's thread, and with
// them any key event the server sent first: xcb queues that event where the
// listener, asleep on the socket, does not look until more data arrives (a
// press would wait for its release). While the caller is at it the listener
// leaves the connection alone; a byte on the wake socket when the caller is
// done makes it read xcb's queue.
class ListenerNudge {
 public:
  ListenerNudge(int wake, std::atomic<int>& callers) : wake_(wake), callers_(callers) { ++callers_; }
  ~ListenerNudge() {
    // Lowered before the byte is sent. The other way round, the listener could wake, still count a
    // caller, and go back to sleep on the wake socket alone, with nothing left to make it watch
    // the connection.
    --callers_;
    if (wake_ >= 0) send_byte(wake_, 1);
  }
  ListenerNudge(const ListenerNudge&) = delete;
  ListenerNudge& operator=(const ListenerNudge&) = delete;

 private:
  int wake_;
  std::atomic<int>& callers_;
};

// A failed undo is printed here because the caller already returns the error that made the undo
// necessary.
void rollback_note(const ShortcutError& error) {
  std::fprintf(stderr, "kelp: shortcut rollback: %s\n", error.message().c_str());
}

}  // namespace

// Goes from the key to its table name and from there to the kernel code, for example "k" to 37. A
// name that does not resolve back to a key, or has no entry in kLinuxCodes, gives nullopt.
std::optional<std::uint16_t> linux_key_code(std::uint8_t key) {
  const std::optional<std::uint8_t> known = keys::code_of_name(keys::key_row(key).name);
  if (!known) return std::nullopt;
  const std::string_view name = keys::key_row(key).name;
  for (const auto& [n, code] : kLinuxCodes) {
    if (n == name) return code;
  }
  return std::nullopt;
}

// Alt is taken as Mod1 and Super as Mod4, so ctrl+alt gives kControl | kMod1. Lock modifiers are
// left to register_shortcut.
std::uint16_t x_modifier_mask(std::uint8_t modifiers) {
  std::uint16_t mask = 0;
  if ((modifiers & keys::Modifiers::Ctrl) != 0) mask |= grabs::kControl;
  if ((modifiers & keys::Modifiers::Alt) != 0) mask |= grabs::kMod1;
  if ((modifiers & keys::Modifiers::Shift) != 0) mask |= grabs::kShift;
  if ((modifiers & keys::Modifiers::Super) != 0) mask |= grabs::kMod4;
  return mask;
}

// --- PressedKeys ---

void PressedKeys::forget(std::uint8_t keycode) {
  // The front key is the one that began the hold. X ends a key grab when the key that activated it
  // is released, so later releases of the other keys may never arrive; keeping those keys would
  // make their next press look like a repeat.
  if (!held_.empty() && held_.front() == keycode) {
    held_.clear();
    return;
  }
  std::erase(held_, keycode);
}

// Answers true for a new press and false for auto-repeat, which X reports as a release and a press
// with the same time. Press 45 at 1000 is new; release and press at 1500 are a repeat and 45 stays
// held; a release at 1530 followed by a press at 2200 is new again.
bool PressedKeys::press(std::uint8_t keycode, std::uint32_t time) {
  const std::optional<Release> release = std::exchange(pending_release_, std::nullopt);
  if (release) {
    if (release->keycode == keycode && release->time == time) return false;
    forget(release->keycode);
  }
  // A key still held with no release in between is also a repeat.
  if (std::find(held_.begin(), held_.end(), keycode) != held_.end()) return false;
  held_.push_back(keycode);
  return true;
}

// A release is not believed until the next event shows whether a press with the same time follows.
// A second release proves the earlier one real, so that one is applied first.
void PressedKeys::release(std::uint8_t keycode, std::uint32_t time) {
  if (pending_release_) forget(pending_release_->keycode);
  pending_release_ = Release{keycode, time};
}

// --- X11Backend ---

std::expected<std::unique_ptr<X11Backend>, ShortcutError> X11Backend::start(SharedOnActivate on_activate) {
  xcb_connection_t* raw = xcb_connect(nullptr, nullptr);
  if (raw == nullptr || xcb_connection_has_error(raw) != 0) {
    // xcb_connect reports failure through a connection in an error state, which still has to be
    // disconnected.
    if (raw != nullptr) xcb_disconnect(raw);
    return std::unexpected(ShortcutError::unsupported());
  }
  // Owned jointly with the listener thread, so the connection closes when the last of the two lets
  // go.
  std::shared_ptr<xcb_connection_t> connection(raw, &xcb_disconnect);
  auto shared = std::make_shared<SharedGrabs>();
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    return std::unexpected(ShortcutError::backend(system_error(errno)));
  }
  // The backend takes pair[0] before the thread is started, so its destructor closes that end if
  // the start fails.
  std::unique_ptr<X11Backend> backend(new X11Backend(connection, shared, pair[0]));
  try {
    // The thread closes pair[1] when it ends. If it cannot be started, that end is still ours and
    // is closed in the handler below.
    backend->thread_.emplace(x11_shortcut_thread, connection, pair[1], shared, std::move(on_activate));
  } catch (const std::system_error& e) {
    ::close(pair[1]);
    const int code = e.code().value();
    backend->thread_.reset();
    return std::unexpected(ShortcutError::backend(system_error(code)));
  }
  base::name_thread(backend->thread_->native_handle(), "kelp-shortcuts-x11");
  return backend;
}

X11Backend::~X11Backend() {
  // The socket keeps order, so wake bytes sent earlier are read before this 0. A failed send means
  // the listener has closed its end already, and the join still returns.
  if (wake_ >= 0) send_byte(wake_, 0);
  if (thread_ && thread_->joinable()) thread_->join();
  thread_.reset();
  // Closed after the join, so the listener never sees its peer vanish while it runs. Grabs still
  // held need no request of their own: the server drops them when the connection closes.
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

ShortcutResult X11Backend::ungrab_all(std::span<const Grab> list) {
  if (auto done = grabs::ungrab_all(connection_.get(), list); !done) return std::unexpected(to_error(done.error()));
  return {};
}

ShortcutResult X11Backend::register_shortcut(std::uint32_t id, Shortcut shortcut) {
  // Comes before the first request and lives to the end of the function, so the listener is nudged
  // on the error returns too.
  const ListenerNudge nudge(wake_, grabs_->callers);
  xcb_connection_t* c = connection_.get();
  // Read afresh for each registration, so the keycode range and the Num Lock keys are those the
  // server has now.
  auto keyboard = grabs::read_keyboard_mapping(c);
  if (!keyboard) return std::unexpected(to_error(keyboard.error()));
  const std::optional<std::uint16_t> linux_code = linux_key_code(shortcut.key);
  // X keycodes on Linux are the kernel's code plus 8: k is 37, so 45. A key without a code becomes
  // 256, which no one-byte keycode can equal and the next check refuses.
  const std::uint32_t keycode = linux_code ? *linux_code + 8u : 256u;
  if (keycode >= 256 || keycode < keyboard->min_keycode || keycode > keyboard->max_keycode) {
    return std::unexpected(ShortcutError::invalid_accelerator(shortcut.fmt()));
  }
  const std::vector<std::uint8_t> num_lock_keys = keyboard->keycodes_of(grabs::kNumLockKeysym);
  auto modifiers = grabs::read_modifier_mapping(c);
  if (!modifiers) return std::unexpected(to_error(modifiers.error()));
  // Num Lock has no fixed modifier bit, so its mask is looked up through the keys that produce it.
  // Zero means it is bound to no modifier, and it is then left out.
  const std::uint16_t num_lock = modifiers->mask_of(num_lock_keys);
  std::vector<std::uint16_t> locks = {grabs::kLock};
  if (num_lock != 0) locks.push_back(num_lock);
  // X compares a grab's modifiers exactly: a grab for ctrl+k alone would miss the press while Caps
  // Lock is on. The lock masks are therefore combined with the wanted modifiers.
  const std::vector<std::uint16_t> masks = grabs::lock_variants(x_modifier_mask(shortcut.modifiers), locks);

  std::vector<Grab> list;
  for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem > 0; xcb_screen_next(&roots)) {
    for (const std::uint16_t mask : masks) {
      // One grab per screen and mask, so two screens and four masks make eight. The cast loses
      // nothing, since the keycode was checked to be below 256.
      list.push_back({.root = roots.data->root, .mask = mask, .keycode = static_cast<std::uint8_t>(keycode)});
    }
  }
  if (auto grabbed = grabs::grab_all(c, list); !grabbed) {
    if (grabbed.error().rollback) rollback_note(to_error(*grabbed.error().rollback));
    return std::unexpected(to_error(grabbed.error().first));
  }
  {
    std::lock_guard guard(grabs_->lock);
    // Recorded once the grabs are in place, and under the lock because the listener walks this
    // map. An id used again has its list replaced.
    grabs_->by_id[id] = list;
  }
  if (!send_byte(wake_, 1)) {
    // Saved at once, because the cleanup below may overwrite errno.
    const int error = errno;
    {
      std::lock_guard guard(grabs_->lock);
      grabs_->by_id.erase(id);
    }
    // The lock is released by now, so the listener is not held up while the server answers.
    if (auto undone = ungrab_all(list); !undone) rollback_note(undone.error());
    return std::unexpected(ShortcutError::backend(system_error(error)));
  }
  return {};
}

ShortcutResult X11Backend::unregister(std::uint32_t id) {
  const ListenerNudge nudge(wake_, grabs_->callers);
  std::vector<Grab> list;
  {
    std::lock_guard guard(grabs_->lock);
    auto it = grabs_->by_id.find(id);
    if (it == grabs_->by_id.end()) return std::unexpected(ShortcutError::unknown_registration());
    // Copied so that the lock is not held during the requests to the server.
    list = it->second;
  }
  // The record is erased after the ungrab succeeds; on failure the id stays registered and can be
  // tried again.
  if (auto done = ungrab_all(list); !done) return done;
  std::lock_guard guard(grabs_->lock);
  grabs_->by_id.erase(id);
  return {};
}

// Returns a copy taken under the lock; an unknown id gives an empty list.
std::vector<Grab> X11Backend::grabs_of(std::uint32_t id) {
  std::lock_guard guard(grabs_->lock);
  auto it = grabs_->by_id.find(id);
  return it == grabs_->by_id.end() ? std::vector<Grab>{} : it->second;
}

// --- the thread ---

void x11_shortcut_thread(std::shared_ptr<xcb_connection_t> connection, int wake, std::shared_ptr<SharedGrabs> grabs,
                         SharedOnActivate on_activate) {
  xcb_connection_t* c = connection.get();
  PressedKeys pressed;
  std::array<pollfd, 2> fds = {{{xcb_get_file_descriptor(c), POLLIN, 0}, {wake, POLLIN, 0}}};
  bool running = true;
  while (running) {
    // Flushed before the events are looked at: a flush reads what the server
    // sent meanwhile into xcb's queue, where the wait below would not see it.
    xcb_flush(c);
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    // A null event alone means that the queue is empty; with a connection error it means that no
    // more events will come.
    if (event == nullptr && xcb_connection_has_error(c) != 0) break;
    if (event != nullptr) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      // The top bit marks events sent by another client and is masked off to get the event's type.
      const std::uint8_t kind = event->response_type & 0x7F;
      if (kind == XCB_KEY_PRESS) {
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(*event);
        // Asked for each press, even one that matches no grab, because PressedKeys has to follow
        // all the keys reported.
        if (pressed.press(key.detail, key.time)) {
          std::optional<std::uint32_t> found;
          {
            std::lock_guard guard(grabs->lock);
            for (const auto& [id, list] : grabs->by_id) {
              for (const Grab& g : list) {
                // The low eight bits are the modifiers; mouse buttons lie above them, so 0x104,
                // Control with the first button down, compares as 0x04. Lock states match because
                // their masks are in the list.
                if (g.root == key.root && g.keycode == key.detail && g.mask == (key.state & 0xFF)) found = id;
              }
              if (found) break;
            }
          }
          // Called after the lock is released, so the callback does not hold up a registration. X
          // key events carry no activation token, hence nullopt.
          if (found && on_activate && *on_activate) (*on_activate)(*found, std::nullopt);
        }
      } else if (kind == XCB_KEY_RELEASE) {
        const auto& key = reinterpret_cast<const xcb_key_release_event_t&>(*event);
        pressed.release(key.detail, key.time);
      }
      // Goes back for the next queued event before sleeping: poll sees the socket, not what xcb
      // has already read from it.
      continue;
    }
    // poll writes to the entries it is given, so the connection's flags would otherwise stay from
    // an earlier turn when the wake socket is watched alone.
    fds[0].revents = fds[1].revents = 0;
    // The connection's data is the caller's while one reads its replies: a
    // wait on the socket would return at once, again and again, until it had.
    const std::size_t watched = grabs->callers.load() > 0 ? 1 : 2;
    // With one entry watched the pointer moves to fds[1], the wake socket; with two it starts at
    // the connection.
    const int ready = ::poll(fds.data() + (2 - watched), watched, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      std::uint8_t byte = 0;
      ssize_t n = 0;
      do {
        n = ::read(wake, &byte, 1);
      } while (n < 0 && errno == EINTR);
      // Byte 0, a closed peer or a read error ends the loop. Byte 1 needs no action: the next turn
      // reads xcb's queue and looks at the caller count again.
      if (n <= 0 || byte == 0) running = false;
    }
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) running = false;
  }
  ::close(wake);
}

}  // namespace kelp::shortcuts::x11
