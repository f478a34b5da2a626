// The clipboard worker on Wayland, over the compositor's data control: the
// selection is owned and read without a window or an input serial, so a
// worker thread with a connection of its own can do both. The copy goes out
// in the same forms as on X11; a read takes the wanted forms of the current
// offer one after another, each through a pipe.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kelp/el/wipe.h"
#include "kelp/gpu/wayland_messages.h"
#include "kelp/windows/clipboard_backend.h"
#include "kelp/windows/clipboard_owner.h"

namespace kelp::windows::clipboard {
namespace {

// The MIME types of each form, the preferred first; a copy offers them all.
std::vector<const char*> mime_types(Format f) {
  switch (f) {
    case Format::text: return {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};
    case Format::html: return {"text/html"};
    case Format::png: return {"image/png"};
    case Format::uri_list: return {"text/uri-list"};
    case Format::secret_hint: return {"x-kde-passwordManagerHint"};
  }
  return {};
}

// The form another client's MIME type stands for, among `forms`.
std::optional<Format> form_of_mime(const std::vector<Format>& forms, std::string_view mime) {
  for (const Format f : forms) {
    for (const char* m : mime_types(f)) {
      if (mime == m) return f;
    }
  }
  return std::nullopt;
}

using Instant = std::chrono::steady_clock::time_point;

// How long the next wait for the peer may take: its patience, or what is left
// until `limit` when that is less.
int wait_ms(Instant limit) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, std::chrono::milliseconds(kReadPatience).count()));
}

// Everything the peer writes into `fd` until it closes it; none when it stops
// sending for too long, sends too much, or is still sending at `limit`.
std::optional<std::string> read_to_end(int fd, Instant limit) {
  std::string out;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    if (std::chrono::steady_clock::now() >= limit) {
      report_read_limit();
      break;
    }
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    const int ready = poll(&p, 1, wait_ms(limit));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && std::chrono::steady_clock::now() >= limit) continue;  // reported and ended above
    if (ready <= 0) break;
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      std::ranges::fill(buffer, '\0');
      return out;
    }
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > kLargestRead) break;
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  std::ranges::fill(buffer, '\0');
  el::wipe(out);
  return std::nullopt;
}

// Writes `bytes` to a reader that may be slow; gives up when it takes nothing for too long.
void write_to(int fd, std::string_view bytes) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;
    pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
    if (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kReadPatience).count())) <= 0) return;
  }
}

// An offer the compositor announced, with the MIME types it came with.
struct Offer {
  zwlr_data_control_offer_v1* offer = nullptr;
  std::vector<std::string> types;
};

class WaylandWorker final : public Backend {
 public:
  static std::shared_ptr<WaylandWorker> connect() {
    gpu::route_wayland_messages();
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    auto worker = std::make_shared<WaylandWorker>(display);
    if (!worker->mailbox_.open() || !worker->bind()) return nullptr;
    return worker;
  }

  explicit WaylandWorker(wl_display* display) : display_(display) {}

  ~WaylandWorker() override {
    owned_.reset();
    drop_offers(nullptr);
    if (selection_ != nullptr) zwlr_data_control_offer_v1_destroy(selection_->offer);
    if (source_ != nullptr) zwlr_data_control_source_v1_destroy(source_);
    if (device_ != nullptr) zwlr_data_control_device_v1_destroy(device_);
    if (manager_ != nullptr) zwlr_data_control_manager_v1_destroy(manager_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  void run() override {
    for (;;) {
      while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
      wl_display_flush(display_);
      std::array<pollfd, 2> fds{pollfd{.fd = wl_display_get_fd(display_), .events = POLLIN, .revents = 0},
                                pollfd{.fd = mailbox_.fd(), .events = POLLIN, .revents = 0}};
      const int ready = poll(fds.data(), fds.size(), poll_timeout_ms());
      if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        if (wl_display_read_events(display_) != 0) break;
      } else {
        wl_display_cancel_read(display_);
      }
      if (ready < 0 && errno != EINTR) break;
      if (wl_display_dispatch_pending(display_) < 0 || finished_) break;
      if (!take_messages()) break;
      if (owner_.due(std::chrono::steady_clock::now())) {
        give_up_selection();
        wl_display_flush(display_);
      }
    }
  }

  int poll_timeout_ms() const {
    const auto until = owner_.deadline();
    if (!until) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max()));
  }

 private:
  // Binds the seat and the data control, and learns the current selection.
  bool bind() {
    registry_ = wl_display_get_registry(display_);
    static constexpr wl_registry_listener kRegistry{.global = &WaylandWorker::on_global,
                                                    .global_remove = &WaylandWorker::on_global_remove};
    wl_registry_add_listener(registry_, &kRegistry, this);
    if (wl_display_roundtrip(display_) < 0 || seat_ == nullptr || manager_ == nullptr) return false;
    device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
    static constexpr zwlr_data_control_device_v1_listener kDevice{.data_offer = &WaylandWorker::on_data_offer,
                                                                  .selection = &WaylandWorker::on_selection,
                                                                  .finished = &WaylandWorker::on_finished,
                                                                  .primary_selection = &WaylandWorker::on_primary};
    zwlr_data_control_device_v1_add_listener(device_, &kDevice, this);
    return wl_display_roundtrip(display_) >= 0;
  }

  static void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t /*version*/) {
    auto* self = static_cast<WaylandWorker*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
      self->manager_ = static_cast<zwlr_data_control_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    }
  }
  static void on_global_remove(void*, wl_registry*, std::uint32_t) {}

  static void on_data_offer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandWorker*>(data);
    self->announced_.push_back(std::make_unique<Offer>(Offer{.offer = offer, .types = {}}));
    static constexpr zwlr_data_control_offer_v1_listener kOffer{.offer = &WaylandWorker::on_offer_type};
    zwlr_data_control_offer_v1_add_listener(offer, &kOffer, self->announced_.back().get());
  }
  static void on_offer_type(void* data, zwlr_data_control_offer_v1*, const char* mime) {
    static_cast<Offer*>(data)->types.emplace_back(mime);
  }
  // The selection changed: the offer it names becomes the one reads take from.
  static void on_selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandWorker*>(data);
    if (self->selection_ != nullptr) zwlr_data_control_offer_v1_destroy(self->selection_->offer);
    self->selection_.reset();
    self->drop_offers(offer);
  }
  static void on_primary(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    // Only the clipboard is used: the primary selection's offer is released.
    static_cast<WaylandWorker*>(data)->release_offer(offer);
  }
  static void on_finished(void* data, zwlr_data_control_device_v1*) { static_cast<WaylandWorker*>(data)->finished_ = true; }

  // Releases every announced offer but `kept`, which becomes the selection.
  void drop_offers(zwlr_data_control_offer_v1* kept) {
    for (std::unique_ptr<Offer>& o : std::exchange(announced_, {})) {
      if (o->offer == kept) {
        selection_ = std::move(o);
      } else {
        zwlr_data_control_offer_v1_destroy(o->offer);
      }
    }
  }
  void release_offer(zwlr_data_control_offer_v1* offer) {
    if (offer == nullptr) return;
    const auto it = std::ranges::find(announced_, offer, [](const std::unique_ptr<Offer>& o) { return o->offer; });
    if (it == announced_.end()) return;
    zwlr_data_control_offer_v1_destroy((*it)->offer);
    announced_.erase(it);
  }

  static void on_send(void* data, zwlr_data_control_source_v1* source, const char* mime, std::int32_t fd) {
    auto* self = static_cast<WaylandWorker*>(data);
    if (source == self->source_ && self->owned_) {
      if (const std::optional<Format> f = form_of_mime(self->owned_forms_, mime)) {
        std::string bytes = bytes_for(*self->owned_, *f);
        write_to(fd, bytes);
        el::wipe(bytes);
      }
    }
    close(fd);
  }
  // Another client took the selection.
  static void on_cancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* self = static_cast<WaylandWorker*>(data);
    zwlr_data_control_source_v1_destroy(source);
    if (source != self->source_) return;
    self->source_ = nullptr;
    self->owned_.reset();
    self->owner_.lost();
  }

  // False once asked to stop.
  bool take_messages() {
    for (Message& m : mailbox_.take()) {
      switch (m.kind) {
        case Message::Kind::stop: return false;
        case Message::Kind::clear:
          if (owner_.clears(m.lease.get())) give_up_selection();
          break;
        case Message::Kind::write: own(std::move(m.content)); break;
        case Message::Kind::read: {
          std::optional<runtime::ClipboardContent> content = read_now(m.mode);
          owner_.mark(content);
          m.answer(std::move(content));
          break;
        }
      }
    }
    wl_display_flush(display_);
    return true;
  }

  void give_up_selection() {
    owner_.cleared();
    if (source_ == nullptr) return;
    zwlr_data_control_device_v1_set_selection(device_, nullptr);
    zwlr_data_control_source_v1_destroy(std::exchange(source_, nullptr));
    owned_.reset();
  }

  void own(runtime::ClipboardContent content) {
    if (!owner_.prepare(content)) return;
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(manager_);
    static constexpr zwlr_data_control_source_v1_listener kSource{.send = &WaylandWorker::on_send,
                                                                  .cancelled = &WaylandWorker::on_cancelled};
    zwlr_data_control_source_v1_add_listener(source, &kSource, this);
    owned_forms_ = offered(content);
    for (const Format f : owned_forms_) {
      for (const char* mime : mime_types(f)) zwlr_data_control_source_v1_offer(source, mime);
    }
    owned_ = std::move(content);
    zwlr_data_control_device_v1_set_selection(device_, source);
    if (source_ != nullptr) zwlr_data_control_source_v1_destroy(source_);
    source_ = source;
    // Sent before anyone hears of the write, as on X11.
    wl_display_flush(display_);
    owner_.written(*owned_, std::chrono::steady_clock::now());
    if (owner_.cancelled()) give_up_selection();
  }

  // The wanted forms of the current selection, each taken through a pipe; what
  // the worker itself holds is answered without asking the compositor. A read
  // that outlasts kReadLimit keeps the forms it took by then.
  std::optional<runtime::ClipboardContent> read_now(ReadMode mode) {
    // The selection as it stands now: events the compositor sent before this
    // read (another client's copy, the end of the worker's own) are taken first.
    if (wl_display_roundtrip(display_) < 0) return std::nullopt;
    if (owned_) return read_back(*owned_, mode);
    if (selection_ == nullptr) return std::nullopt;
    const Instant limit = std::chrono::steady_clock::now() + kReadLimit;
    Gathered gathered;
    for (const Format f : wanted(mode)) {
      if (std::chrono::steady_clock::now() >= limit) break;
      const std::optional<std::string> mime = offered_mime(f);
      if (!mime) continue;
      std::optional<std::string> bytes = receive(*mime, limit);
      if (!bytes) continue;
      std::optional<std::string>& slot = f == Format::html  ? gathered.html
                                         : f == Format::png ? gathered.png
                                         : f == Format::uri_list ? gathered.uri_list
                                                                 : gathered.text;
      slot = std::move(*bytes);
      el::wipe(*bytes);
    }
    return assemble(std::move(gathered), mode);
  }

  // The first of the form's MIME types that the selection offers.
  std::optional<std::string> offered_mime(Format f) const {
    for (const char* mime : mime_types(f)) {
      if (f == Format::text && std::string_view(mime) != "text/plain;charset=utf-8" && std::string_view(mime) != "UTF8_STRING") {
        continue;  // a text of unknown encoding is not taken
      }
      if (std::ranges::find(selection_->types, mime) != selection_->types.end()) return mime;
    }
    return std::nullopt;
  }

  std::optional<std::string> receive(const std::string& mime, Instant limit) {
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) return std::nullopt;
    zwlr_data_control_offer_v1_receive(selection_->offer, mime.c_str(), fds[1]);
    close(fds[1]);
    wl_display_flush(display_);
    std::optional<std::string> bytes = read_to_end(fds[0], limit);
    close(fds[0]);
    return bytes;
  }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_data_control_manager_v1* manager_ = nullptr;
  zwlr_data_control_device_v1* device_ = nullptr;
  std::vector<std::unique_ptr<Offer>> announced_;  // offers not yet named by a selection event
  std::unique_ptr<Offer> selection_;               // the clipboard's current offer, none when empty
  zwlr_data_control_source_v1* source_ = nullptr;  // what the worker offers while it owns the clipboard
  std::optional<runtime::ClipboardContent> owned_;
  ClipboardOwner owner_;
  std::vector<Format> owned_forms_;
  bool finished_ = false;
};

}  // namespace

std::shared_ptr<Backend> connect_wayland() { return WaylandWorker::connect(); }

}  // namespace kelp::windows::clipboard
